#pragma once
// The objection step's tax office on the letter way: its block (address,
// contact, the route there), the entry of its address, and the links the
// block may open.
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QWidget;

namespace KLT {

class BescheidpruefungEinspruchFinanzamt : public QObject
{
    Q_OBJECT
public:
    // The entry of the address opens over page; data gives the assessment
    // check's data as it stands when a link is followed.
    BescheidpruefungEinspruchFinanzamt(QWidget* page, std::function<BescheidpruefungWizardData*()> data);

    // The block as a label of parent, whose links this object follows.
    QLabel* createBlock(QWidget* parent);
    // Asks for the office's address and contact and keeps them with the
    // case (the block's link "anschrift"); false when cancelled.
    bool editAnschrift();

    // The block's text, every outside text escaped; its link "route" opens
    // the route from the person's address. Without a name the block says so
    // and offers to enter the office; a known office's details can be
    // changed from it.
    static QString block(const BescheidpruefungWizardData::FinanzamtInfo& office);
    static QString block(const QString& name, const QString& strasse, const QString& plz, const QString& ort,
                         const QString& telefon, const QString& fax, const QString& email, const QString& internet);
    // Whether a link of the block may leave the program (http, https, mailto).
    static bool isAllowedLink(const QString& link);
    // "Straße, PLZ Ort" for the map service (empty parts left out).
    static QString adresseForBrowser(const QString& strasse, const QString& plz, const QString& ort);
    // The map service's route from start to ziel; without a start the
    // place ziel alone.
    static QUrl routeUrl(const QString& start, const QString& ziel);

signals:
    // The office's details were changed: a letter addressed to it is due anew.
    void anschriftChanged();

public slots:
    void processLinks(const QString& link);

private:
    QWidget* m_page;
    std::function<BescheidpruefungWizardData*()> m_data;
    QPointer<QLabel> m_block;
};

} // namespace KLT
