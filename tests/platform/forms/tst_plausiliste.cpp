// The entry check: the form set's checks, run over a case with the form
// engine and filtered by the filter-mode bits, and the list that shows them.
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserstruct.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <tests/platform/forms/plausifixture.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QStringList ids(const QList<kxPlausi::Message>& messages)
{
    QStringList out;
    for (const kxPlausi::Message& m : messages)
        out << m.checkId;
    return out;
}

// A form set of one record and one node with the given checks.
QByteArray schemaWith(const QByteArray& checks)
{
    return QByteArray(R"({"format": "quon-formulare", "version": 1,
        "nodes": [{"path": "AA[M]", "title": "Allgemein"}, {"path": "AA[M]\\AA0001", "title": "Person"}],
        "records": [{"path": "Aa_[M]\\Aa0001_", "class": "Aa0001_", "title": "Person", "node": "AA[M]\\AA0001",
                     "fields": [{"name": "aa1_Name", "type": "text", "label": "Name"}]}],
        "checks": [)") + checks + "]}";
}

} // namespace

class TestPlausiliste : public QObject
{
    Q_OBJECT
private slots:
    void badChecksRefuseTheFile_data()
    {
        QTest::addColumn<QByteArray>("check");
        QTest::addColumn<QString>("error");
        const QByteArray ok = R"("id": "A", "condition": "1", "text": "t")";
        QTest::newRow("unknown kind") << QByteArray("{" + ok + R"(, "kind": "info", "record": "Aa_[M]\\Aa0001_"})")
                                      << "unbekannte Meldungsart \"info\"";
        QTest::newRow("unknown record") << QByteArray("{" + ok + R"(, "kind": "error", "record": "Aa_[M]\\Aa0009_"})")
                                        << "unbekannter Datensatz";
        QTest::newRow("a record's instance is no kind")
            << QByteArray("{" + ok + R"(, "kind": "error", "record": "Aa_[M]\\Aa0001_{1}"})") << "unbekannter Datensatz";
        QTest::newRow("field the record lacks")
            << QByteArray("{" + ok + R"(, "kind": "error", "record": "Aa_[M]\\Aa0001_", "field": "aa1_Ort"})")
            << "Feld \"aa1_Ort\" fehlt";
        QTest::newRow("case check without dialog") << QByteArray("{" + ok + R"(, "kind": "tip"})")
                                                   << "öffnet keinen Dialog";
        QTest::newRow("unknown node") << QByteArray("{" + ok + R"(, "kind": "tip", "node": "XX[M]"})")
                                      << "unbekannter Knoten \"XX[M]\"";
        QTest::newRow("missing without record")
            << QByteArray("{" + ok + R"(, "kind": "tip", "node": "AA[M]", "missing": true})") << "ohne Datensatz";
        QTest::newRow("same id twice") << QByteArray("{" + ok + R"(, "kind": "tip", "node": "AA[M]"}, {)" + ok
                                                     + R"(, "kind": "hint", "node": "AA[M]"})")
                                       << "Prüfung \"A\" doppelt";
        QTest::newRow("no condition") << QByteArray(R"({"id": "A", "kind": "tip", "node": "AA[M]", "text": "t"})")
                                      << "\"condition\" fehlt";
    }
    void badChecksRefuseTheFile()
    {
        QFETCH(QByteArray, check);
        QFETCH(QString, error);
        const FormSchema::Result read = FormSchema::fromJson(schemaWith(check));
        QVERIFY(!read.schema);
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
        QVERIFY2(read.error.contains(QStringLiteral("checks[")), qPrintable(read.error));
    }

    // Every shipped check is an expression the engine reads without fault,
    // on an empty case and on one with entries.
    void shippedChecksEvaluateWithoutFault()
    {
        PlausiFixture fixture;
        const FormSchema* schema = FormSchema::instance();
        QVERIFY(schema);
        QVERIFY(schema->checks().size() >= 10);
        for (const FormCheck& check : schema->checks()) {
            DatenBase* record = check.record.isEmpty() ? fixture.steuer : fixture.steuer->GetDB(check.record, true);
            // The record's fields exist (empty), as a form makes them.
            if (const kxRecordSchema* kind = schema->recordFor(check.record))
                for (const kxFieldSchema& f : kind->fields)
                    record->getVar(f.name, QString(), true);
            parseStruct ps(record);
            ps.setCheckError(true);
            kx_execute(check.condition, &ps);
            QVERIFY2(ps.errors().isEmpty(), qPrintable(check.id + QStringLiteral(": ") + ps.errorText()));
        }
    }

    void filterModeChoosesKinds_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QStringList>("expected");
        const QStringList errors = {"AA_NAME", "AA_GEBURT", "AA_IDNR", "AD31_FINANZAMT", "KI_GEBURT", "STS_LST"};
        const QStringList hints = {"AA_HAUSNR", "AD31_STNR", "BK_IBAN", "STS_AG"};
        const QStringList elster = {"ELSTER_IDNR", "ELSTER_PLZ", "ELSTER_BUNDESLAND"};
        QTest::newRow("1330 with ELSTER: everything")
            << 0x3F7801u
            << QStringList{"AA_NAME", "AA_GEBURT",  "AA_IDNR", "AA_HAUSNR", "AD31_FINANZAMT", "AD31_STNR", "BK_IBAN",
                           "KI_GEBURT", "STS_LST", "STS_AG", "ELSTER_IDNR", "ELSTER_PLZ", "ELSTER_BUNDESLAND"};
        QTest::newRow("1330 without ELSTER") << 0x3E7801u
                                             << QStringList{"AA_NAME", "AA_GEBURT", "AA_IDNR", "AA_HAUSNR",
                                                            "AD31_FINANZAMT", "AD31_STNR", "BK_IBAN", "KI_GEBURT",
                                                            "STS_LST", "STS_AG"};
        QTest::newRow("1331 tips and hints") << 0x60001u << hints;
        QTest::newRow("1332 errors") << 0x7001u << errors;
        QTest::newRow("1333 ELSTER source only") << 0x10002u << elster;
        QTest::newRow("ELSTER source without the kind bit") << 0x2u << QStringList();
        QTest::newRow("1390 transmission: not built") << 0x80u << QStringList();
        QTest::newRow("kinds without a source") << 0x71000u << QStringList();
    }
    void filterModeChoosesKinds()
    {
        QFETCH(quint32, mode);
        QFETCH(QStringList, expected);
        PlausiFixture fixture;
        QCOMPARE(ids(kxPlausi::runForActiveCase(mode)), expected);
    }

    // The entry check names a share of the wage above the wage, and a wage
    // tax above it, with both figures; the spouse's certificates as well.
    void sharesAboveTheWageAreErrors()
    {
        PlausiFixture fixture;
        const auto euro = [&fixture](const char* record, const char* field, qint64 cents) {
            fixture.set(QString::fromLatin1(record), QString::fromLatin1(field), DatenTyp(EuroType::fromCents(cents)));
        };
        euro("Ad_[M]\\Sts0000_\\Sts0003_", "Bruttoarbeitslohn", 4000000);
        euro("Ad_[M]\\Sts0000_\\Sts0003_", "Lohnsteuer", 4000001);
        euro("Ad_[M]\\Sts0000_\\Sts0003_", "RentenversicherungAN", 390600);
        euro("Ad_[M]\\Sts0000_\\Sts0003_", "KrankenversicherungAN", 4500000);
        euro("Ad_[F]\\Sts0000_\\Sts0003_", "Bruttoarbeitslohn", 100000);
        euro("Ad_[F]\\Sts0000_\\Sts0003_", "PflegeversicherungAN", 120000);
        QList<kxPlausi::Message> errors;
        for (const kxPlausi::Message& m : kxPlausi::runForActiveCase(0x7001))
            if (m.checkId.startsWith(QLatin1String("STS_LST")) || m.checkId.startsWith(QLatin1String("GRENZE_")))
                errors << m;
        QCOMPARE(ids(errors), (QStringList{"STS_LST", "GRENZE_KrankenversicherungAN", "GRENZE_PflegeversicherungAN"}));
        QCOMPARE(errors.at(0).text, QStringLiteral("Die Lohnsteuer (40.000,01 €) ist höher als der Bruttoarbeitslohn "
                                                   "(40.000,00 €). Bitte prüfen Sie die Beträge der Lohnsteuerbescheinigung."));
        QCOMPARE(errors.at(1).text, QStringLiteral("Arbeitnehmeranteil Krankenversicherung: 45.000,00 € ist mehr als "
                                                   "Bruttoarbeitslohn (40.000,00 €); das kann nicht sein. Bitte prüfen Sie "
                                                   "die Beträge."));
        QCOMPARE(errors.at(1).field, QStringLiteral("KrankenversicherungAN"));
        QCOMPARE(errors.at(1).person, 1);
        QCOMPARE(errors.at(2).person, 2);
        QVERIFY2(errors.at(2).text.contains(QStringLiteral("1.200,00 € ist mehr als Bruttoarbeitslohn (1.000,00 €)")),
                 qPrintable(errors.at(2).text));
        // A value a file or a takeover brought in outside its field's range
        // is named as a typed one would be refused: a negative wage tax of
        // the spouse (the field's own check compares it with the wage only).
        euro("Ad_[F]\\Sts0000_\\Sts0003_", "Lohnsteuer", -500);
        QStringList bereich;
        for (const kxPlausi::Message& m : kxPlausi::runForActiveCase(0x7001))
            if (m.checkId == QLatin1String("GRENZE_Lohnsteuer"))
                bereich << m.text;
        QCOMPARE(bereich, QStringList{QStringLiteral("Einbehaltene Lohnsteuer: -5,00 € ist hier nicht möglich. Bitte geben Sie "
                                                     "einen Betrag ab 0 € ein; kleinere Werte sind hier nicht möglich.")});
        // Hints alone ask for none of them.
        QVERIFY(!ids(kxPlausi::runForActiveCase(0x60001)).join(' ').contains(QLatin1String("GRENZE_")));
    }

    void messagesPointAtTheirDialogAndField()
    {
        PlausiFixture fixture;
        const QList<kxPlausi::Message> all = kxPlausi::runForActiveCase(0x3F7801);
        QHash<QString, kxPlausi::Message> byId;
        for (const kxPlausi::Message& m : all)
            byId.insert(m.checkId, m);
        // The child without birth date is the first instance, with its own node and name.
        const kxPlausi::Message child = byId.value(QStringLiteral("KI_GEBURT"));
        QCOMPARE(child.dlgPath, QStringLiteral("AA[M]\\KI0000\\KI0001{1}"));
        QCOMPARE(child.text, QStringLiteral("Das Geburtsdatum von Paul fehlt."));
        QCOMPARE(child.recordPath, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"));
        // A record the case lacks: the message points at the empty form of the kind.
        const kxPlausi::Message office = byId.value(QStringLiteral("AD31_FINANZAMT"));
        QCOMPARE(office.dlgPath, QStringLiteral("AA[M]\\AD0031"));
        QCOMPARE(office.recordPath, QStringLiteral("Ad_[M]\\Ad0031_"));
        QCOMPARE(office.field, QStringLiteral("ad31_Finanzamt.Beide"));
        QCOMPARE(byId.value(QStringLiteral("AA_HAUSNR")).text,
                 QStringLiteral("Zur Straße „Ring“ fehlt die Hausnummer. Steht sie schon bei der Straße, können Sie "
                                "diesen Hinweis übergehen."));
        // Entries made: the messages go.
        fixture.set(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("ki1_Geburtsdatum"),
                    DatenTyp(QStringLiteral("03.04.2016")));
        fixture.set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Name"), DatenTyp(QStringLiteral("Berg")));
        const QStringList after = ids(kxPlausi::runForActiveCase(0x3F7801));
        QVERIFY(!after.contains(QStringLiteral("KI_GEBURT")));
        QVERIFY(!after.contains(QStringLiteral("AA_NAME")));
        QVERIFY(after.contains(QStringLiteral("AA_GEBURT")));
    }

    void personNarrowsTheMessages()
    {
        PlausiFixture fixture;
        fixture.set(QStringLiteral("Ad_[F]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), DatenTyp(10));
        QVERIFY(kxPlausi::runForActiveCase(0x3F7801, 2).isEmpty());
        QCOMPARE(kxPlausi::runForActiveCase(0x3F7801, 1).size(), kxPlausi::runForActiveCase(0x3F7801, 3).size());
    }

    void listButtonsAndFilter()
    {
        PlausiFixture fixture;
        kltPlausilistenWidget list(nullptr, QStringLiteral("<b>Prüfung</b>"), 0x3F7801, 29, false, 3);
        QVERIFY(list.button(kltPlausilistenWidget::Alle)->isVisibleTo(&list));
        QVERIFY(!list.button(kltPlausilistenWidget::Fehler)->isVisibleTo(&list));
        QVERIFY(list.button(kltPlausilistenWidget::Aktualisieren)->isVisibleTo(&list));
        QCOMPARE(list.rowTexts().size(), 13);
        QCOMPARE(list.rowTexts().first(),
                 QStringLiteral("Fehler: Bitte geben Sie den Nachnamen der steuerpflichtigen Person an. – Steuerpflichtige Person"));
        list.button(kltPlausilistenWidget::Tipps)->click();
        QVERIFY(list.rowTexts().isEmpty());
        list.button(kltPlausilistenWidget::Hinweise)->click();
        QCOMPARE(list.rowTexts().size(), 4);
        // An entry made, then "Aktualisieren": the checks run again.
        fixture.set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Hausnummer"), DatenTyp(QStringLiteral("3")));
        list.button(kltPlausilistenWidget::Aktualisieren)->click();
        QCOMPARE(list.rowTexts().size(), 3);
        QVERIFY(!list.findChild<QLabel*>(QStringLiteral("plausiNotice"))->text().contains(QStringLiteral("nicht verfügbar")));

        kltPlausilistenWidget transmission(nullptr, QString(), 0x80, 15, true, 3);
        QVERIFY(transmission.rowTexts().isEmpty());
        QCOMPARE(transmission.findChild<QLabel*>(QStringLiteral("plausiNotice"))->text(),
                 QStringLiteral("Die Meldungen dieser Übersicht konnten nicht ermittelt werden: "
                                "für sie ist keine Prüfung eingerichtet."));
    }

    // One flyout and one dialog at most: open() fills the open one anew, kill() closes it.
    void flyoutAndDialogAreSingle()
    {
        PlausiFixture fixture;
        QWidget window;
        window.resize(800, 600);
        kltPlausilistenFlyout* first = kltPlausilistenFlyout::open(&window, QStringLiteral("<b>A</b>"), 0x7001, 31, false, false, 3);
        kltPlausilistenFlyout* second = kltPlausilistenFlyout::open(&window, QStringLiteral("<b>B</b>"), 0x60001, 31, false, false, 3);
        QCOMPARE(first, second);
        QCOMPARE(kltPlausilistenFlyout::GetFiltermode(), 0x60001u);
        QCOMPARE(second->widget()->title(), QStringLiteral("<b>B</b>"));
        QCOMPARE(second->geometry().right(), window.width() - 1);
        kltPlausilistenFlyout::kill();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kltPlausilistenFlyout::instance());
        QCOMPARE(kltPlausilistenFlyout::GetFiltermode(), 0u);

        kltPlausilistenDialog* dialog = kltPlausilistenDialog::open(&window, QStringLiteral("Themen"), 0x10, 3585, true, false, 3);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Themen"));
        QCOMPARE(kltPlausilistenDialog::GetFiltermode(), 0x10u);
        kltPlausilistenDialog::kill();
        QVERIFY(!kltPlausilistenDialog::instance());
    }

    // A click on a message opens its dialog on the dialog stack, at its field.
    void clickOpensTheMessagesDialog()
    {
        PlausiFixture fixture;
        kxMainWidgetFactory::uninstall();
        kltPlausilistenWidget list(nullptr, QString(), 0x7001, 31, false, 3);
        QVERIFY(!list.activateRow(0));  // without the program's factory nothing opens
        kxMainWidgetFactory::install(nullptr);
        QSignalSpy opened(&list, &kltPlausilistenWidget::messageActivated);
        // Row 3: the tax office, a record the case lacks.
        QVERIFY(list.rowTexts().value(3).contains(QStringLiteral("Finanzamt")));
        QVERIFY(list.activateRow(3));
        QCOMPARE(opened.count(), 1);
        auto* dialog = qobject_cast<kxDlgPathDialog*>(GetFensterStack(1)->GetTop());
        QVERIFY(dialog);
        QCOMPARE(dialog->dlgPath(), QStringLiteral("AA[M]\\AD0031"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Finanzamt und Steuernummer"));
        kxFormView* view = dialog->formView();
        QCOMPARE(view->fieldAt(view->currentRow()), QStringLiteral("ad31_Finanzamt.Beide"));
        // The user is taken to the field on the form page.
        QWidget* field = nullptr;
        for (kxFormPage* page : dialog->formPages())
            field = field ? field : page->getControl(QStringLiteral("ad31_Finanzamt.Beide"));
        QVERIFY(field);
        // The child's message opens the child's own dialog.
        QVERIFY(list.activateRow(4));
        dialog = qobject_cast<kxDlgPathDialog*>(GetFensterStack(1)->GetTop());
        QVERIFY(dialog);
        QCOMPARE(dialog->dlgPath(), QStringLiteral("AA[M]\\KI0000\\KI0001{1}"));
        QCOMPARE(GetFensterStack(1)->count(), 1);
        GetFensterStack(1)->KillAll(nullptr);
        kxMainWidgetFactory::uninstall();
    }
};

QUON_TEST(TestPlausiliste)
#include "tst_plausiliste.moc"
