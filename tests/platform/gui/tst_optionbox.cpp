// The option box: the declared choices of an option, and the editor it
// shows for them; OK stores the value for later runs, Abbrechen nothing.
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxoptionbox.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QComboBox>

using namespace KltServices::Interaction;

using Choices = QList<QPair<int, QString>>;
// The alias is needed because the macro would split the type at the comma inside QPair.
Q_DECLARE_METATYPE(Choices)

class TestOptionBox : public QObject
{
    Q_OBJECT
private slots:
    void choices_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<bool>("bits");
        QTest::addColumn<Choices>("choices");
        QTest::newRow("bits") << "Bits:1=Eins;4=Vier" << true << Choices{{1, "Eins"}, {4, "Vier"}};
        QTest::newRow("one of") << "2=Zertifikatsdatei" << false << Choices{{2, "Zertifikatsdatei"}};
        QTest::newRow("none") << "" << false << Choices{};
        // "x" and the empty text before "=leer" are not numbers; those parts are dropped and the
        // valid one between them survives.
        QTest::newRow("unreadable parts left out") << "x=y;3=Drei;=leer" << false << Choices{{3, "Drei"}};
    }
    void choices()
    {
        QFETCH(QString, declaration);
        QFETCH(bool, bits);
        QFETCH(Choices, choices);
        // Starts as the opposite of the expected result, so the test fails if choicesOf leaves the
        // flag untouched.
        bool asBits = !bits;
        QCOMPARE(kxOptionBoxGlobal::choicesOf(declaration, &asBits), choices);
        QCOMPARE(asBits, bits);
    }

    // A shipped option of one choice: the list; OK writes it for later runs.
    void listStoredOnOk_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Abbrechen") << false;
    }
    void listStoredOnOk()
    {
        QFETCH(bool, ok);
        const kxOptionsScopeGuard keep({{QStringLiteral("ElsterSigArt"), QStringLiteral("Printer")}});
        // Starting from 0 makes the two outcomes differ: 2 after OK, still 0 after Abbrechen.
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("ElsterSigArt"), QStringLiteral("Printer"));
        kxOptionUI* option = kxOptionsGlobal::getOptionUI(QStringLiteral("ElsterSigArt"), QStringLiteral("Printer"));
        QVERIFY(option);
        ScriptGuard script;
        // The expectation has to stand before the box is built, because the constructor already
        // runs the dialog.
        script.expect(Kind::Dialog).title(QStringLiteral("Art der Anmeldung")).onDialog([&](QDialog* d) {
            auto* list = d->findChild<QComboBox*>(QStringLiteral("optionChoice"));
            // A missing list also ends in a rejection, so the OK run fails at the checks below
            // instead of crashing here.
            if (!list || !ok)
                return int(QDialog::Rejected);
            // The entry is looked up by its value, not by its position in the list.
            list->setCurrentIndex(list->findData(2));
            d->accept();
            return d->result();
        });
        kxOptionBoxGlobal box(nullptr, option, 9);
        QVERIFY(script.verify());
        QCOMPARE(box.isCancel(), !ok);
        // Reading the options anew shows whether the value was really stored and not just held in
        // memory.
        kxOptionsGlobal::reload();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigArt"), QStringLiteral("Printer")).toInt(), ok ? 2 : 0);
    }
};

QUON_TEST(TestOptionBox)
#include "tst_optionbox.moc"
