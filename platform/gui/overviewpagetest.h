#pragma once
// The test overview page: a framed dialog that lays out the overview page
// (KltOverviewPage) of one navigation node, its sub-pages with their dialog
// paths, and a link to the technical help. Links of the page are handed out
// by doLinkAction, so that they run as the program's other links do.
#include "kltframedialog.h"

namespace KltServices {

class KltOverviewPage;

class KltOverviewPageTest : public KltDialog
{
    Q_OBJECT
public:
    KltOverviewPageTest(const QString& dataPath, QWidget* parent = nullptr);

    QString dataPath() const { return m_dataPath; }
    KltOverviewPage* page() const { return m_page; }
    // The page XML of the node at dataPath in the program's navigation tree.
    static QString pageXml(const QString& dataPath);

signals:
    void doLinkAction(const QString& link);

private:
    QString m_dataPath;
    KltOverviewPage* m_page = nullptr;
};

} // namespace KltServices
