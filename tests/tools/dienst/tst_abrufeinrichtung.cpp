// The set-up of the data retrieval against the running stand-in service:
// the activation codes ordered for the chosen persons of the open case, the
// letter's code entered (a wrong one refused, five in a row cancel the
// set-up), the retrieval active afterwards; the codes never lie in the
// service's state in the clear.
#include "dienstfixture.h"

#include <platform/casefile/samplecasegenerator.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbase.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/abrufeinrichtung.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

// Runs the set-up dialogs and the client calls of the data retrieval against a service process
// started anew for each test and each data row. init() writes new account data, starts the
// service, logs in and then puts the case into the active project; cleanup() logs out while the
// service still runs and stops it last. Dialogs are worked by script: a ScriptGuard first gets the
// expected dialogs and messages, then startAbrufEinrichtung() runs, and verify() tells whether the
// script was met. Letters and state are read straight from the service's files below m_data.
class tst_AbrufEinrichtung : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last: the folder goes after the service process that works
    // in it.
    QTemporaryDir m_root;
    DienstCertificates m_certs;
    QString m_data;
    std::unique_ptr<DienstProcess> m_service;
    DienstTestErrors m_errors; // before any service starts

    kxCloudAccessManager* cloud() { return kxCloudAccessManager::getInstance(); }
    static QByteArray readFile(const QString& path) { return DienstBench::readFile(path); }
    // Persons count from 1 here, and 1001 is the account id that init() creates: person 1 has
    // retrieval/1001-brief-1.txt.
    QString letter(int person) const
    {
        return QDir(m_data).filePath(QStringLiteral("retrieval/1001-brief-%1.txt").arg(person));
    }
    // Takes the first run of three groups of four characters in the letter. A letter without such
    // a code gives an empty string, so callers check for that before they use the code.
    QString codeOfLetter(int person) const
    {
        static const QRegularExpression re(QStringLiteral("([A-Z0-9]{4}-[A-Z0-9]{4}-[A-Z0-9]{4})"));
        return re.match(QString::fromUtf8(readFile(letter(person)))).captured(1);
    }
    // Works the code dialog: enters the code for each person.
    static std::function<int(QDialog*)> enterCode(const QString& code)
    {
        // The code is captured by value because the script runs the function later, when the
        // argument may be gone. A dialog of another type, or one without a field, is rejected
        // instead of being worked.
        return [code](QDialog* d) {
            auto* dialog = qobject_cast<kxFreischaltcodeDialog*>(d);
            if (!dialog || !dialog->codeEdit(0))
                return int(QDialog::Rejected);
            // Field 0 is enough: the tests that use this have ordered a code for one person alone.
            dialog->codeEdit(0)->setText(code);
            // A click instead of accept() sends the code through the dialog's own handling, and
            // result() then tells how that ended.
            dialog->okButton()->click();
            return dialog->result();
        };
    }
    // The case: Erika with her number, Max without one.
    static void openCase()
    {
        auto steuer = std::make_unique<Steuer>();
        DatenBase* stpfl = steuer->GetDB(SampleCaseGenerator::PathStpfl, true);
        stpfl->getVar(QStringLiteral("aa1_Vorname"), QString(), true)->setValue(DatenTyp(QStringLiteral("Erika")));
        stpfl->getVar(QStringLiteral("aa1_Name"), QString(), true)->setValue(DatenTyp(QStringLiteral("Musterfrau")));
        stpfl->getVar(QStringLiteral("aa1_Familienstand"), QString(), true)->setValue(DatenTyp(1));
        // Eleven digits, as the service demands. orderedThenActivated() searches the service's
        // state file for the same digits.
        stpfl->getVar(QStringLiteral("aa1_IdentifikationsnummerString"), QString(), true)
            ->setValue(DatenTyp(QStringLiteral("12345678903")));
        // The number left out here is what keeps the OK button off as long as Max is ticked.
        steuer->GetDB(SampleCaseGenerator::PathEhegatte, true)
            ->getVar(QStringLiteral("aa6_Vorname"), QString(), true)->setValue(DatenTyp(QStringLiteral("Max")));
        // The active project takes the case over; cleanup() replaces it with null.
        kx_setSteuerPtr(ProjektIndex::activeIndex(), std::move(steuer));
    }

private slots:
    void initTestCase() { QVERIFY(DienstBench::prepareRoot(m_root, m_certs)); }
    void init()
    {
        m_data = DienstBench::freshData(m_root, {{QStringLiteral("1001"), QStringLiteral("anna"), QStringLiteral("anna-pw"), 2}},
                                         QStringLiteral("abruf"));
        QVERIFY(!m_data.isEmpty());
        QVERIFY(DienstBench::start(m_service, m_data, m_certs));
        // The manager is one instance for the whole program while the service changes with each
        // test, so it reads its options again before the login goes out.
        cloud()->reloadOptions();
        QVERIFY(cloud()->login(QStringLiteral("anna"), QStringLiteral("anna-pw")).isOk());
        openCase();
    }
    void cleanup()
    {
        // A test that stops at a failed check does not reach its own clear(). An error still set
        // would otherwise meet the logout below or the next test.
        m_errors.clear();
        cloud()->logout();
        kx_setSteuerPtr(ProjektIndex::activeIndex(), nullptr);
        m_service.reset();
    }

    // Order, a wrong code, the right code, then the notice that it is active.
    void orderedThenActivated()
    {
        // Without the variable the picture lands in the temporary folder and goes away with it.
        const QString shots = qEnvironmentVariable("QUON_SCREENSHOT_DIR", m_root.path());
        // Both start as true, the value that fails the checks below, so a dialog that was not
        // worked cannot pass for one with its button off.
        bool okWithoutNumber = true, okWithoutConsent = true;
        QString firstName;
        Interaction::ScriptGuard order;
        order.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<kxAbrufEinrichtungDialog*>(d);
            // Box 1 exists only if the spouse is offered too, and the steps below need both boxes.
            if (!dialog || !dialog->personBox(1))
                return int(QDialog::Rejected);
            firstName = dialog->personBox(0)->text();
            // Consent comes first, so that Max's missing number is the one thing left that can
            // keep the button off.
            dialog->einverstanden()->setChecked(true);
            okWithoutNumber = dialog->okButton()->isEnabled(); // Max has no number
            dialog->personBox(1)->setChecked(false);
            // Now the reverse: the number is no longer needed, and the missing consent alone must
            // keep the button off.
            dialog->einverstanden()->setChecked(false);
            okWithoutConsent = dialog->okButton()->isEnabled();
            dialog->einverstanden()->setChecked(true);
            dialog->resize(560, 360);
            dialog->grab().save(QDir(shots).filePath(QStringLiteral("abrufeinrichtung.png")));
            dialog->okButton()->click();
            return dialog->result();
        });
        order.expect(Kind::Message).text(QStringLiteral("Die Freischaltcodes wurden angefordert.")).answerIndex(0);
        // The value returned is the state reached: 1 once codes are ordered, 2 once the retrieval
        // is active.
        QCOMPARE(startAbrufEinrichtung(nullptr), 1);
        QVERIFY(order.verify());
        QCOMPARE(firstName, QStringLiteral("Erika Musterfrau"));
        QVERIFY(!okWithoutNumber);
        QVERIFY(!okWithoutConsent);
        const QString code = codeOfLetter(1);
        QVERIFY(!code.isEmpty());
        // Max was unticked, so no letter may exist for him.
        QVERIFY(!QFileInfo::exists(letter(2)));
        const QByteArray state = readFile(QDir(m_data).filePath(QStringLiteral("retrieval/1001.json")));
        // An empty or unread file would contain neither code nor number and would pass the next
        // two checks for nothing.
        QVERIFY(!state.isEmpty());
        QVERIFY(!state.contains(code.toLatin1()));
        QVERIFY(!state.contains("12345678903"));

        Interaction::ScriptGuard wrong;
        // This code has the form of a real one, so it is refused for its value. The state stays 1,
        // and the letter's code still works afterwards.
        wrong.expect(Kind::Dialog).onDialog(enterCode(QStringLiteral("AAAA-BBBB-CCCC")));
        wrong.expect(Kind::Message).title(QStringLiteral("Datenabruf einrichten")).text(QStringLiteral("nicht richtig")).answerIndex(0);
        QCOMPARE(startAbrufEinrichtung(nullptr), 1);
        QVERIFY(wrong.verify());

        Interaction::ScriptGuard right;
        right.expect(Kind::Dialog).onDialog(enterCode(code.toLower())); // letter case does not matter
        right.expect(Kind::Message).text(QStringLiteral("Der Datenabruf ist freigeschaltet.")).answerIndex(0);
        QCOMPARE(startAbrufEinrichtung(nullptr), 2);
        QVERIFY(right.verify());

        Interaction::ScriptGuard again;
        // Once active, the call shows a message and no code dialog, and still returns 2.
        again.expect(Kind::Message).text(QStringLiteral("eingerichtet und freigeschaltet")).answerIndex(0);
        QCOMPARE(startAbrufEinrichtung(nullptr), 2);
        QVERIFY(again.verify());
    }

    // Five wrong codes in a row cancel the set-up; it starts anew.
    void fiveWrongCodesCancel()
    {
        // Set to -1, which is none of the states, so that a call that leaves it unwritten is
        // noticed.
        int status = -1;
        // Orders through the client itself, past the dialogs, because only the counting of wrong
        // codes matters here.
        QVERIFY(cloud()->abrufEinrichten(QJsonArray{QJsonObject{{QStringLiteral("person"), 1},
                                                                 {QStringLiteral("idNr"), QStringLiteral("12345678903")},
                                                                 {QStringLiteral("name"), QStringLiteral("Erika")}}},
                                         status).isOk());
        QCOMPARE(status, 1);
        // One letter is not even the form of a code, yet it counts as a wrong try.
        const QJsonArray wrong{QJsonObject{{QStringLiteral("person"), 1}, {QStringLiteral("code"), QStringLiteral("X")}}};
        for (int i = 1; i <= 5; ++i) {
            const kxCloudAccessManager::Error error = cloud()->abrufFreischalten(wrong, status);
            QVERIFY(!error.isOk());
            // Tries 1 to 4 must not yet speak of "zu oft"; the fifth must.
            QCOMPARE(error.text().contains(QStringLiteral("zu oft")), i == 5);
        }
        QVERIFY(cloud()->abrufStatus(status).isOk());
        // Back at 0, the state before any order, so new codes have to be ordered.
        QCOMPARE(status, 0);
    }

    // A text of the service's own in each failure it tells: shown exactly as
    // it stands, its markup and macro not read.
    void serviceTextShownLiterally_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("text");
        // Each pattern names method and path from start to end, so one call fails and those before
        // it are still answered: the order dialog, for instance, appears only after the state was
        // asked.
        QTest::newRow("state not asked")
            << "^GET /api/v1/retrieval/status$" << "Der Stand Ihres Datenabrufs konnte nicht abgefragt werden.";
        QTest::newRow("codes not ordered")
            << "^POST /api/v1/retrieval/setup$" << "Die Freischaltcodes konnten nicht angefordert werden.";
        QTest::newRow("not activated")
            << "^POST /api/v1/retrieval/activate$" << "Der Datenabruf konnte nicht freigeschaltet werden.";
    }
    void serviceTextShownLiterally()
    {
        QFETCH(QString, call);
        QFETCH(QString, text);
        const bool activate = call.contains(QLatin1String("activate"));
        // The code dialog comes up only in state 1, so codes are ordered before the call is made
        // to fail.
        if (activate) {
            int status = -1;
            QVERIFY(cloud()->abrufEinrichten(QJsonArray{QJsonObject{{QStringLiteral("person"), 1},
                                                                     {QStringLiteral("idNr"), QStringLiteral("12345678903")},
                                                                     {QStringLiteral("name"), QStringLiteral("Erika")}}},
                                             status).isOk());
            QCOMPARE(status, 1);
        }
        QVERIFY(m_errors.fail(call));
        Interaction::ScriptGuard script;
        // The row for the state matches neither branch: its failure comes before any dialog, and
        // the message is the whole script.
        if (activate)
            script.expect(Kind::Dialog).onDialog(enterCode(QStringLiteral("AAAA-BBBB-CCCC")));
        else if (call.contains(QLatin1String("setup")))
            script.expect(Kind::Dialog).onDialog([](QDialog* d) {
                auto* dialog = qobject_cast<kxAbrufEinrichtungDialog*>(d);
                if (!dialog || !dialog->personBox(1))
                    return int(QDialog::Rejected);
                // Max has no number and would keep the OK button off.
                dialog->personBox(1)->setChecked(false);
                dialog->einverstanden()->setChecked(true);
                dialog->okButton()->click();
                return dialog->result();
            });
        // The first paragraph is the program's own sentence, the second the service's text as it
        // must appear. The form of arg() with two texts fills both places in one pass, so a
        // percent sign in the first is not read as a place.
        script.expect(Kind::Message)
            .title(QStringLiteral("Datenabruf einrichten"))
            .text(QStringLiteral("<p>%1</p><p>%2</p>").arg(text, DienstTestErrors::oddShown()))
            .answerIndex(0);
        startAbrufEinrichtung(nullptr);
        QVERIFY(script.verify());
        m_errors.clear();
    }

    // What the service refuses before it orders anything.
    void setUpRefused_data()
    {
        QTest::addColumn<QJsonArray>("persons");
        QTest::addColumn<QString>("text");
        QTest::newRow("no person") << QJsonArray() << "mindestens eine Person";
        QTest::newRow("number too short")
            << QJsonArray{QJsonObject{{QStringLiteral("person"), 1}, {QStringLiteral("idNr"), QStringLiteral("1234")}}}
            << "elf Ziffern";
        // The number is well formed and only the person is unknown; the answer is still the text
        // about the eleven digits.
        QTest::newRow("unknown person")
            << QJsonArray{QJsonObject{{QStringLiteral("person"), 3}, {QStringLiteral("idNr"), QStringLiteral("12345678903")}}}
            << "elf Ziffern";
    }
    void setUpRefused()
    {
        QFETCH(QJsonArray, persons);
        QFETCH(QString, text);
        int status = -1;
        const kxCloudAccessManager::Error error = cloud()->abrufEinrichten(persons, status);
        QVERIFY(!error.isOk());
        QVERIFY2(error.text().contains(text), qPrintable(error.text()));
        QVERIFY(cloud()->abrufStatus(status).isOk());
        // A refused order leaves the state at 0, so a corrected one can follow at once.
        QCOMPARE(status, 0);
    }
};

// The class is declared in a source file, so the moc output has to be included after it for its
// slots and meta-object to be built.
QUON_TEST(tst_AbrufEinrichtung)
#include "tst_abrufeinrichtung.moc"
