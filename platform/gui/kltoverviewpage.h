#pragma once
// The overview page: lays out a page XML (page, title, layout, elements with
// labels, hairlines and separators on a grid) in a widget; label texts are
// expanded with the platform's text macros.
#include <QString>
#include <QWidget>

class QGridLayout;

namespace KltServices {

class KltOverviewPage : public QWidget
{
    Q_OBJECT
public:
    explicit KltOverviewPage(QWidget* parent = nullptr);

    // Replaces the page's content; false (and an empty page) when the XML is
    // not well-formed or has no page element.
    bool setPageXml(const QString& xml);
    QString pageXml() const { return m_xml; }
    QString pageTitle() const { return m_title; }

private:
    void clearPage();
    QGridLayout* m_grid = nullptr;
    QString m_xml;
    QString m_title;
};

} // namespace KltServices
