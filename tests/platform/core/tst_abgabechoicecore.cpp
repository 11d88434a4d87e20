// The ways of filing a person may choose and the choice kept in the case.
#include "abgabefall.h"

#include <platform/cloud/abgabechoicecore.h>
#include <platform/core/optionsglobal.h>
#include <tests/support/testmain.h>

using KLT::AbgabeChoiceCore;
using Way = AbgabeChoiceCore::AbgabeValueType;

// Lets QtTest carry the list in a QVariant for addColumn and QFETCH. The element type is spelled
// out, but Way is an alias of it, so QList<Way> in the tests is the same registered type.
Q_DECLARE_METATYPE(QList<AbgabeChoiceCore::AbgabeValueType>)

class TestAbgabeChoiceCore : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this after each test function and after each data row. The choice is kept in the
    // FileProperties options and not only in the case object, so both are cleared to keep one
    // row's choice from reaching the next.
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::clearFileProperties();
    }

    void withoutCaseNoWay()
    {
        // Removes the case explicitly, so the test holds whatever ran before it. Without a case,
        // queries answer with an empty list, AbgabeKeine or an empty string, and storing a choice
        // is refused.
        kx_deleteAllSteuerPtr();
        AbgabeChoiceCore& core = AbgabeChoiceCore::instance();
        QVERIFY(core.getAllowedAbgaben(BESITZER_STPFL).isEmpty());
        QCOMPARE(core.getActualAbgabe(BESITZER_STPFL), AbgabeChoiceCore::AbgabeKeine);
        QVERIFY(!core.setManualChoice(BESITZER_STPFL, AbgabeChoiceCore::AbgabeFormular));
        QCOMPARE(core.getAbgabeChoiceElement(BESITZER_STPFL, AbgabeChoiceCore::ElementTitle, AbgabeChoiceCore::AbgabeKeine),
                 QString());
    }

    // Each row gives the case as comma-separated words, the person asked about as a number, and
    // the expected ways. The lists are compared element by element, so the order in which
    // getAllowedAbgaben returns the ways is part of the contract.
    void allowedWays_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<int>("besitzer");
        QTest::addColumn<QList<Way>>("ways");
        using C = AbgabeChoiceCore;
        // ELSTER without a certificate never: the office refuses unsigned returns.
        QTest::newRow("employee: every way the office takes") << "" << 1
            << QList<Way>{C::AbgabeSendedienst, C::AbgabeElsterZertifikat, C::AbgabeFormular};
        // §25(4) EStG: profit income is filed electronically and authenticated.
        QTest::newRow("business income: no paper") << "gewerbe" << 1
            << QList<Way>{C::AbgabeSendedienst, C::AbgabeElsterZertifikat};
        // An advisor takes part: no sending service; a plant is business income.
        QTest::newRow("advisor and plant: certificate only") << "berater,anlage" << 1
            << QList<Way>{C::AbgabeElsterZertifikat};
        // In a joint return the restriction crosses over: the record lies under [F], yet person 1
        // loses the paper forms and the sending service.
        QTest::newRow("the spouse's plant binds the joint return") << "anlagefrau" << 1
            << QList<Way>{C::AbgabeElsterZertifikat};
        // This row and the next build the same case and differ only in the person asked about,
        // which shows that with separate assessment the restriction stays with the spouse.
        QTest::newRow("separately: the spouse's plant leaves the taxpayer free") << "einzeln,anlagefrau" << 1
            << QList<Way>{C::AbgabeSendedienst, C::AbgabeElsterZertifikat, C::AbgabeFormular};
        QTest::newRow("separately: the spouse's plant binds the spouse") << "einzeln,anlagefrau" << 2
            << QList<Way>{C::AbgabeElsterZertifikat};
    }
    void allowedWays()
    {
        QFETCH(QString, fall);
        QFETCH(int, besitzer);
        QFETCH(QList<Way>, ways);
        // Every row starts from a married couple, so without the word "einzeln" the case is a
        // joint return, even where the row names nothing of the spouse.
        Steuer* f = AbgabeFall::neu();
        AbgabeFall::verheiratet(f);
        // SkipEmptyParts matters for the first row: splitting "" would otherwise give one empty
        // word instead of none. A word that no branch knows sets nothing, so a new word in the
        // data needs its branch here.
        for (const QString& p : fall.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (p == QLatin1String("gewerbe"))
                AbgabeFall::setze(f, QStringLiteral("Ge_[M]\\Ge0001_\\Gewinn"), DatenTyp(EuroType(8000.0)));
            else if (p == QLatin1String("berater"))
                AbgabeFall::setze(f, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_MitwirkungBerater"), DatenTyp(true));
            else if (p == QLatin1String("anlage"))
                AbgabeFall::setze(f, QStringLiteral("G_[M]\\Pv0001_\\Anlagenart"), DatenTyp(QStringLiteral("PV")));
            else if (p == QLatin1String("einzeln"))
                AbgabeFall::setze(f, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Veranlagungsart"), DatenTyp(2));
            else if (p == QLatin1String("anlagefrau"))
                AbgabeFall::setze(f, QStringLiteral("G_[F]\\Pv0001_\\Anlagenart"), DatenTyp(QStringLiteral("PV")));
        }
        QCOMPARE(AbgabeChoiceCore::instance().getAllowedAbgaben(BesitzerType(besitzer)), ways);
    }

    void choiceCountsWhileAllowed()
    {
        Steuer* f = AbgabeFall::neu();
        AbgabeChoiceCore& core = AbgabeChoiceCore::instance();
        // Several ways are open and none has been picked, which is reported as AbgabeAuswahl,
        // unlike AbgabeKeine for a missing case.
        QCOMPARE(core.getActualAbgabe(BESITZER_STPFL), AbgabeChoiceCore::AbgabeAuswahl);
        QVERIFY(core.setManualChoice(BESITZER_STPFL, AbgabeChoiceCore::AbgabeFormular));
        // Asking for nobody in particular or for both persons gives the taxpayer's choice.
        QCOMPARE(core.getActualAbgabe(BESITZER_KEINER), AbgabeChoiceCore::AbgabeFormular);
        QCOMPARE(core.getActualAbgabe(BESITZER_BEIDE), AbgabeChoiceCore::AbgabeFormular);
        // The spouse's return has a choice of its own; the case keeps both.
        QCOMPARE(core.getActualAbgabe(BESITZER_EHEGATTE), AbgabeChoiceCore::AbgabeAuswahl);
        // The choice is stored as a plain number, 5 for AbgabeFormular. Renumbering the enum would
        // change the meaning of choices already stored.
        QCOMPARE(kxOptionsGlobal::getOptionData(AbgabeChoiceCore::choiceKey(BESITZER_STPFL), QStringLiteral("FileProperties")).toInt(),
                 5);
        // Business income rules paper out: the stored choice no longer counts.
        AbgabeFall::setze(f, QStringLiteral("Ge_[M]\\Ge0001_\\Gewinn"), DatenTyp(EuroType(8000.0)));
        QCOMPARE(core.getActualAbgabe(BESITZER_STPFL), AbgabeChoiceCore::AbgabeAuswahl);
        // With one way left, that way is the choice.
        AbgabeFall::setze(f, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_MitwirkungBerater"), DatenTyp(true));
        // The choice stored is still the paper forms, but the advisor leaves only the certificate,
        // so the answer is neither the stored value nor AbgabeAuswahl.
        QCOMPARE(core.getActualAbgabe(BESITZER_STPFL), AbgabeChoiceCore::AbgabeElsterZertifikat);
        // AbgabeKeine is accepted although it is not among the ways offered, and it replaces the
        // stored choice.
        QVERIFY(core.setManualChoice(BESITZER_STPFL, AbgabeChoiceCore::AbgabeKeine));
        QCOMPARE(core.getManualChoice(BESITZER_STPFL), AbgabeChoiceCore::AbgabeKeine);
    }

    // The numbers are cast to the enums in elements(): element 1 is the icon, 2 the title and 4
    // the link. A value of 0 stands for the way currently chosen for that person.
    void elements_data()
    {
        QTest::addColumn<int>("besitzer");
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("icon of the forms") << 1 << 1 << 5 << "ICON_DRUCK";
        QTest::newRow("title of the sending service") << 1 << 2 << 1 << "Mit pelmora abgeben";
        QTest::newRow("spouse's sending-service link") << 2 << 4 << 1 << "slot:///main/startABA(QString=2)";
        QTest::newRow("both: the taxpayer's print link") << 3 << 4 << 4 << "slot:///main/showPrintDialog(QString=1)";
        QTest::newRow("value 0: the way chosen (forms)") << 1 << 2 << 0 << "Formulare drucken und abgeben";
        QTest::newRow("element 0: nothing") << 1 << 0 << 5 << "";
        // elements() stores a choice for the taxpayer only, so value 0 resolves to AbgabeAuswahl
        // for the spouse, which has no link.
        QTest::newRow("still to choose: no link") << 2 << 4 << 0 << "";
    }
    void elements()
    {
        QFETCH(int, besitzer);
        QFETCH(int, element);
        QFETCH(int, value);
        QFETCH(QString, text);
        AbgabeFall::neu();
        AbgabeChoiceCore& core = AbgabeChoiceCore::instance();
        // Needs the case made just before, as a choice is refused without one. It decides the rows
        // with value 0: the taxpayer's title becomes that of the forms.
        QVERIFY(core.setManualChoice(BESITZER_STPFL, AbgabeChoiceCore::AbgabeFormular));
        QCOMPARE(core.getAbgabeChoiceElement(BesitzerType(besitzer), AbgabeChoiceCore::AbgabeElement(element),
                                             AbgabeChoiceCore::AbgabeValueType(value)),
                 text);
    }
};

QUON_TEST(TestAbgabeChoiceCore)
#include "tst_abgabechoicecore.moc"
