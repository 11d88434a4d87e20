// Entry in the form view: typed checks, the stored value kept on bad input,
// undo, the change mark and announcement, repeated records, the keyboard.
#include <platform/core/formpaths.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/widgets/infocenter.h>
#include <tests/support/testmain.h>

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

kxFieldSchema field(const char* name, kxFieldType type, const char* label)
{
    kxFieldSchema f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.label = QString::fromUtf8(label);
    return f;
}

struct FormFixture {
    kxRecordSchema person;
    kxRecordSchema child;
    QStringList announced;
    Steuer* steuer = nullptr;

    FormFixture()
    {
        person.path = QStringLiteral("Aa_[M]\\Aa0001_");
        person.title = QStringLiteral("Allgemeine Angaben");
        person.fields = {field("aa1_Vorname", kxFieldType::Text, "Vorname"),
                         field("aa1_Geburtsdatum", kxFieldType::Date, "Geburtsdatum"),
                         field("aa1_Einkommen", kxFieldType::Amount, "Einkommen")};
        child.path = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_");
        child.title = QStringLiteral("Kinder");
        child.repeat = kxRepeat::Instance;
        child.repeatLabel = QStringLiteral("Kind");
        child.fields = {field("ki1_Vorname", kxFieldType::Text, "Vorname des Kindes")};
        kxFormSchemas::setRecordSchemaHook([this](const QString& path) -> const kxRecordSchema* {
            const kxPath p(path);
            if (p.startsWith(kxPath(QStringLiteral("Aa_[M]"))))
                return &person;
            if (p.containsName(QStringLiteral("Ki0001_")))
                return &child;
            return nullptr;
        });
        kxFormSchemas::setChangeHook([this](const QString& path) { announced << path; });
        kxFormPaths::registerForm(2001, person.path);
        kxFormPaths::registerForm(2004, child.path);
        steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        steuer->getVar(QStringLiteral("aa1_Vorname"), person.path, true)->setValue(DatenTyp(QStringLiteral("Erika")));
        steuer->getVar(QStringLiteral("ki1_Vorname"), child.path + QStringLiteral("{1}"), true)
            ->setValue(DatenTyp(QStringLiteral("Lina")));
        steuer->ClearSichernNoetig();
    }
    ~FormFixture()
    {
        kxFormSchemas::setRecordSchemaHook(nullptr);
        kxFormSchemas::setChangeHook(nullptr);
        kx_deleteAllSteuerPtr();
        kxFormPaths::reset();
    }
    DatenTyp value(const QString& path, const char* name) const
    {
        const DatenBase* record = steuer->findDB(path);
        const Variable* v = record ? record->getVar(QString::fromLatin1(name)) : nullptr;
        return v ? v->value() : DatenTyp();
    }
};

QList<Identifikator> form(int nr)
{
    return {Identifikator(nr, 0, 3, 3, 0)};
}

// The form of the number shown, as the navigation shows one.
void showForm(FormularApp& app, int nr)
{
    declSlist<Identifikator> pages;
    pages.append(new Identifikator(nr, 0, 3, 3, 0));
    app.showPages(pages);
    pages.deleteAll();
}

// The form shown as the developer's table of every row, the table focused.
kxFormView* showTable(FormularApp& app, int nr)
{
    showForm(app, nr);
    app.setDeveloperView(true);
    app.show();
    kxFormView* view = app.getFormView();
    view->setFocus();
    return view;
}

// The table's cell made current and its editor opened; null when none opens.
QLineEdit* editCell(kxFormView* view, int row, int column)
{
    view->setCurrentCell(row, column);
    return qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
}

} // namespace

// A form viewer beside the info column's help, as the main window shows them.
struct PageWithHelp {
    QWidget window;
    FormularApp* app = new FormularApp(nullptr, kxViewer::Formular, &window);
    KLT::InfocenterTooltipp* help = new KLT::InfocenterTooltipp(&window);
    PageWithHelp()
    {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(app);
        layout->addWidget(help);
    }
    // The form on screen, its window active for a field's focus.
    bool show(int formNr)
    {
        showForm(*app, formNr);
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
};

class TestFormView : public QObject
{
    Q_OBJECT
private slots:
    void everyFieldOfTheFormIsShown()
    {
        FormFixture f;
        kxFormView view(nullptr);
        view.showPages(form(2001));
        QCOMPARE(view.rowTexts(), (QStringList{QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname = Erika"),
                                               QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Geburtsdatum = "),
                                               QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Einkommen = ")}));
        QCOMPARE(view.item(1, 1)->text(), QStringLiteral("Geburtsdatum"));
        QVERIFY(view.item(1, 2)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(view.item(1, 1)->flags() & Qt::ItemIsEditable));
    }

    void goodEntryIsStoredMarkedAndAnnounced()
    {
        FormFixture f;
        kxFormView view(nullptr);
        view.showPages(form(2001));
        QVERIFY(view.setFieldText(view.rowOf(f.person.path, QStringLiteral("aa1_Einkommen")), QStringLiteral("1.234,5")));
        QCOMPARE(f.value(f.person.path, "aa1_Einkommen"), DatenTyp(EuroType::fromCents(123450)));
        QCOMPARE(view.item(2, 2)->text(), QStringLiteral("1234,50"));
        QVERIFY(f.steuer->SichernNoetig());
        QCOMPARE(f.announced, QStringList{f.person.path});
        QVERIFY(view.message().isEmpty());
    }

    // A field that takes over from an older one shows the older value while
    // it has none of its own, in the table and on the page; what is typed
    // goes into the field itself and the older value stays as it was.
    void emptyFieldShowsTheFieldItTakesOverFrom()
    {
        FormFixture f;
        f.person.fields[0].shownFrom = QStringLiteral("aa1_VornameAlt");
        f.steuer->getVar(QStringLiteral("aa1_Vorname"), f.person.path, true)->setValue(DatenTyp(QString()));
        f.steuer->getVar(QStringLiteral("aa1_VornameAlt"), f.person.path, true)->setValue(DatenTyp(QStringLiteral("Erika")));
        FormularApp app(nullptr, kxViewer::Formular, nullptr);
        showForm(app, 2001);
        kxFormView* view = app.getFormView();
        const int row = view->rowOf(f.person.path, QStringLiteral("aa1_Vorname"));
        QCOMPARE(view->item(row, 2)->text(), QStringLiteral("Erika"));
        auto* line = qobject_cast<QLineEdit*>(app.formPages().first()->getControl(QStringLiteral("aa1_Vorname")));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("Erika"));
        QVERIFY(view->setFieldText(row, QStringLiteral("Eva")));
        QCOMPARE(f.value(f.person.path, "aa1_Vorname"), DatenTyp(QStringLiteral("Eva")));
        QCOMPARE(f.value(f.person.path, "aa1_VornameAlt"), DatenTyp(QStringLiteral("Erika")));
        QCOMPARE(view->item(row, 2)->text(), QStringLiteral("Eva"));
    }

    void rejectedEntryKeepsTheStoredValue_data()
    {
        QTest::addColumn<QString>("fieldName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << "aa1_Geburtsdatum" << "31.02.1980" << "Geburtsdatum: Bitte geben Sie ein gültiges Datum";
        QTest::newRow("amount") << "aa1_Einkommen" << "12,345" << "Einkommen: Bitte geben Sie einen Betrag";
    }
    void rejectedEntryKeepsTheStoredValue()
    {
        QFETCH(QString, fieldName);
        QFETCH(QString, text);
        QFETCH(QString, message);
        FormFixture f;
        const DatenTyp before = fieldName == QLatin1String("aa1_Geburtsdatum") ? DatenTyp(zDate(17, 5, 1980))
                                                                               : DatenTyp(EuroType::fromCents(100));
        f.steuer->getVar(fieldName, f.person.path, true)->setValue(before);
        f.steuer->ClearSichernNoetig();
        kxFormView view(nullptr);
        view.showPages(form(2001));
        const int row = view.rowOf(f.person.path, fieldName);
        const QString shown = view.item(row, 2)->text();
        view.item(row, 2)->setText(text);  // as an editor leaves it
        QVERIFY(!view.setFieldText(row, text));
        QCOMPARE(f.value(f.person.path, qPrintable(fieldName)), before);
        QCOMPARE(view.item(row, 2)->text(), shown);
        QVERIFY2(view.message().startsWith(message), qPrintable(view.message()));
        QVERIFY(!f.steuer->SichernNoetig());
        QVERIFY(f.announced.isEmpty());
        QCOMPARE(view.undoStack()->count(), 0);
    }

    // A share of the wage cannot exceed the wage the record holds: refused
    // with both figures, the stored value kept; equal, or beside an empty
    // wage, it is taken.
    void shareAboveTheWageIsRefused_data()
    {
        QTest::addColumn<QString>("lohn");
        QTest::addColumn<QString>("anteil");
        QTest::addColumn<QString>("message");
        QTest::newRow("above") << "40000" << "40000,01"
                               << "Anteil: 40.000,01 € ist mehr als Einkommen (40.000,00 €); das kann nicht sein. "
                                  "Bitte prüfen Sie die Beträge.";
        QTest::newRow("equal") << "40000" << "40000" << "";
        QTest::newRow("no wage yet") << "" << "50000" << "";
    }
    void shareAboveTheWageIsRefused()
    {
        QFETCH(QString, lohn);
        QFETCH(QString, anteil);
        QFETCH(QString, message);
        FormFixture f;
        kxFieldSchema share = field("aa1_Anteil", kxFieldType::Amount, "Anteil");
        share.notAbove = QStringLiteral("aa1_Einkommen");
        f.person.fields << share;
        kxFormView view(nullptr);
        view.showPages(form(2001));
        if (!lohn.isEmpty())
            QVERIFY(view.setFieldText(view.rowOf(f.person.path, QStringLiteral("aa1_Einkommen")), lohn));
        const int row = view.rowOf(f.person.path, QStringLiteral("aa1_Anteil"));
        QCOMPARE(view.setFieldText(row, anteil), message.isEmpty());
        QCOMPARE(view.message(), message);
        QCOMPARE(f.value(f.person.path, "aa1_Anteil").isEmptyValue(), !message.isEmpty());
    }

    // A refused entry typed in the field's editor opens there again, with
    // what was typed, for correction.
    void refusedEntryOpensAgainForCorrection()
    {
        FormFixture f;
        kxFormView view(nullptr);
        view.showPages(form(2001));
        view.show();
        const int row = view.rowOf(f.person.path, QStringLiteral("aa1_Geburtsdatum"));
        QVERIFY(row >= 0);
        const QModelIndex index = view.model()->index(row, 2);
        view.setCurrentIndex(index);
        view.edit(index);
        auto* line = qobject_cast<QLineEdit*>(view.indexWidget(index));
        QVERIFY(line);
        line->setText(QStringLiteral("31.02.1980"));
        QVERIFY(!view.commitPendingEdit());
        QTRY_VERIFY_WITH_TIMEOUT(view.isEditing() && qobject_cast<QLineEdit*>(view.indexWidget(index)), 30000);
        QCOMPARE(view.currentIndex().row(), row);
        QCOMPARE(qobject_cast<QLineEdit*>(view.indexWidget(index))->text(), QStringLiteral("31.02.1980"));
        QVERIFY(view.message().startsWith(QStringLiteral("Geburtsdatum: Bitte geben Sie ein gültiges Datum")));
    }

    void undoAndRedoWithinTheView()
    {
        FormFixture f;
        kxFormView view(nullptr);
        view.showPages(form(2001));
        const int row = view.rowOf(f.person.path, QStringLiteral("aa1_Vorname"));
        QVERIFY(view.setFieldText(row, QStringLiteral("Erika Maria")));
        QVERIFY(view.setFieldText(row, QStringLiteral("Maria")));
        view.undoStack()->undo();
        QCOMPARE(f.value(f.person.path, "aa1_Vorname").toQString(), QStringLiteral("Erika Maria"));
        view.undoStack()->undo();
        QCOMPARE(f.value(f.person.path, "aa1_Vorname").toQString(), QStringLiteral("Erika"));
        QCOMPARE(view.item(row, 2)->text(), QStringLiteral("Erika"));
        view.undoStack()->redo();
        QCOMPARE(view.item(row, 2)->text(), QStringLiteral("Erika Maria"));
        // The same value again is no step of its own.
        QVERIFY(view.setFieldText(row, QStringLiteral("Erika Maria")));
        QCOMPARE(view.undoStack()->index(), 1);
    }

    // A page is bound to the case it was read from. Once another case took
    // the slot (a new case object, often at the very address of the one
    // before), what is typed on the page of the case before, and what its
    // undo would do, goes into no case; the page read anew shows, and takes
    // entries for, the case open now.
    void anEntryReachesOnlyTheCaseThePageWasReadFrom()
    {
        FormFixture f;
        PageWithHelp shown;
        QVERIFY(shown.show(2001));
        kxFormView* view = shown.app->getFormView();
        const int row = view->rowOf(f.person.path, QStringLiteral("aa1_Vorname"));
        QVERIFY(view->setFieldText(row, QStringLiteral("Bravo")));
        QCOMPARE(f.value(f.person.path, "aa1_Vorname").toQString(), QStringLiteral("Bravo"));
        // Another case in the slot, the page of the first one still in view.
        Steuer* other = kx_neuesProjekt(ProjektIndex::activeIndex());
        other->getVar(QStringLiteral("aa1_Vorname"), f.person.path, true)->setValue(DatenTyp(QStringLiteral("Berta")));
        other->ClearSichernNoetig();
        f.steuer = other;
        QVERIFY(!view->showsActiveCase());
        QVERIFY(view->shownCase() == nullptr);
        QVERIFY(!view->setFieldText(row, QStringLiteral("BravoX")));
        QVERIFY2(view->message().contains(QStringLiteral("nicht mehr geöffnet")), qPrintable(view->message()));
        view->undoStack()->undo();
        QCOMPARE(f.value(f.person.path, "aa1_Vorname").toQString(), QStringLiteral("Berta"));
        QVERIFY(!other->SichernNoetig());
        // The field's input on the page: the focus going into it reads the page anew.
        kxFormPage* page = shown.app->formPages().value(0);
        QVERIFY(page);
        auto* line = qobject_cast<QLineEdit*>(page->getControl(QStringLiteral("aa1_Vorname")));
        QVERIFY(line);
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        line->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(view->showsActiveCase());
        line = qobject_cast<QLineEdit*>(shown.app->formPages().value(0)->getControl(QStringLiteral("aa1_Vorname")));
        QTRY_COMPARE(line->text(), QStringLiteral("Berta"));
        QCOMPARE(view->undoStack()->count(), 0);
        QVERIFY(view->setFieldText(view->rowOf(f.person.path, QStringLiteral("aa1_Vorname")), QStringLiteral("BertaX")));
        QCOMPARE(f.value(f.person.path, "aa1_Vorname").toQString(), QStringLiteral("BertaX"));
    }

    // A viewer shown again after the case changed is read anew before it is seen.
    void aViewerShownAgainShowsTheCaseOpenNow()
    {
        FormFixture f;
        PageWithHelp shown;
        QVERIFY(shown.show(2001));
        shown.app->hide();
        Steuer* other = kx_neuesProjekt(ProjektIndex::activeIndex());
        other->getVar(QStringLiteral("aa1_Vorname"), f.person.path, true)->setValue(DatenTyp(QStringLiteral("Berta")));
        shown.app->show();
        auto* line = qobject_cast<QLineEdit*>(shown.app->formPages().value(0)->getControl(QStringLiteral("aa1_Vorname")));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("Berta"));
        QVERIFY(shown.app->getFormView()->showsActiveCase());
    }

    void aFormWithoutRecordMakesItWithTheFirstValue()
    {
        FormFixture f;
        DatenBase* record = f.steuer->GetDB(f.person.path);
        DatenBase::release(record);
        kxFormView view(nullptr);
        view.showPages(form(2001));
        QCOMPARE(view.rowCount(), 3);
        QVERIFY(view.setFieldText(0, QStringLiteral("Max")));
        QCOMPARE(f.value(f.person.path, "aa1_Vorname").toQString(), QStringLiteral("Max"));
    }

    void repeatedRecordsAreAddedAndRemoved()
    {
        FormFixture f;
        kxFormView view(nullptr);
        view.showPages(form(2004));
        QCOMPARE(view.rowTexts(), QStringList{QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Vorname = Lina")});
        QCOMPARE(view.item(0, 0)->text(), QStringLiteral("Kinder – Kind 1"));
        QVERIFY(view.addInstance(0));
        QCOMPARE(view.rowCount(), 2);
        QVERIFY(view.setFieldText(1, QStringLiteral("Paul")));
        QCOMPARE(f.value(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), "ki1_Vorname").toQString(), QStringLiteral("Paul"));
        // The first child removed, then brought back with its values by undo.
        QVERIFY(view.removeInstance(0));
        QCOMPARE(view.rowTexts(), QStringList{QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Vorname = Paul")});
        QVERIFY(!f.steuer->findDB(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}")));
        view.undoStack()->undo();
        QCOMPARE(f.value(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), "ki1_Vorname").toQString(), QStringLiteral("Lina"));
        QCOMPARE(view.rowCount(), 2);
        QVERIFY(f.announced.contains(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}")));
    }

    // "Kind hinzufügen" on a child's own page (as the navigation opens it)
    // or on the form of all children: the new child comes empty (on a page
    // of its own from a child's page), its first field focused; what is
    // typed goes into it and the first child keeps its name.
    void addedChildGetsAPageOfItsOwn_data()
    {
        QTest::addColumn<bool>("instancePage");
        QTest::newRow("Seite des ersten Kindes") << true;
        QTest::newRow("Formular aller Kinder") << false;
    }

    void addedChildGetsAPageOfItsOwn()
    {
        QFETCH(bool, instancePage);
        FormFixture f;
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* app = new FormularApp(nullptr, kxViewer::Formular, &window);
        layout->addWidget(app);
        Identifikator first(2004, 0, 3, 3, 0);
        if (instancePage)
            first.setName(f.child.path + QStringLiteral("{1}"));
        declSlist<Identifikator> pages;
        pages.append(new Identifikator(first));
        app->showPages(pages);
        pages.deleteAll();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(app->formPages().size(), 1);
        app->formPages().first()->getControl(QStringLiteral("ki1_Vorname"))->setFocus();
        QTRY_VERIFY(app->addButton()->isVisible());
        app->addButton()->click();
        const QString second = f.child.path + QStringLiteral("{2}");
        QVERIFY(f.steuer->findDB(second));
        // On the entry's own page the new one is alone; the form of all shows it last.
        QCOMPARE(app->formPages().size(), instancePage ? 1 : 2);
        kxFormPage* page = app->formPages().last();
        QCOMPARE(page->recordPath(), second);
        auto* name = qobject_cast<QLineEdit*>(page->getControl(QStringLiteral("ki1_Vorname")));
        QVERIFY(name);
        QVERIFY(name->text().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name));
        QTest::keyClicks(name, QStringLiteral("Paul"));
        QTest::keyClick(name, Qt::Key_Tab);
        QCOMPARE(f.value(second, "ki1_Vorname").toQString(), QStringLiteral("Paul"));
        QCOMPARE(f.value(f.child.path + QStringLiteral("{1}"), "ki1_Vorname").toQString(), QStringLiteral("Lina"));
    }

    void nextInstancePaths()
    {
        FormFixture f;
        QCOMPARE(kxFormPaths::nextInstancePath(f.steuer, f.child.path, kxRepeat::Instance),
                 QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"));
        const QString employer = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_");
        QCOMPARE(kxFormPaths::nextInstancePath(f.steuer, employer, kxRepeat::Index), employer);
        f.steuer->GetDB(employer, true);
        QCOMPARE(kxFormPaths::nextInstancePath(f.steuer, employer, kxRepeat::Index), employer + QStringLiteral("[1]"));
        f.steuer->GetDB(employer + QStringLiteral("[1]"), true);
        QCOMPARE(kxFormPaths::instancesOf(f.steuer, employer, kxRepeat::Index).size(), 2);
    }

    void tabMovesFromFieldToFieldAndEnterConfirms()
    {
        FormFixture f;
        FormularApp app(nullptr, kxViewer::Formular, nullptr);
        kxFormView* view = showTable(app, 2001);
        view->setCurrentCell(0, 2);
        QTRY_VERIFY(view->isEditing());
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Max"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(f.value(f.person.path, "aa1_Vorname").toQString(), QStringLiteral("Max"));
        QCOMPARE(view->currentRow(), 1);
        QCOMPARE(view->currentColumn(), 2);
        editor = qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex()));
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("02.03.1981"));
        QTest::keyClick(editor, Qt::Key_Return);  // confirmed from the event loop
        QTRY_COMPARE(f.value(f.person.path, "aa1_Geburtsdatum"), DatenTyp(zDate(2, 3, 1981)));
        // Bad input: the message line says why, the value stays.
        editor = editCell(view, 2, 2);
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("viel"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(app.messageLine()->isVisible());
        QVERIFY(app.messageLine()->text().startsWith(QStringLiteral("Einkommen: ")));
        QCOMPARE(app.messageLine()->textFormat(), Qt::PlainText);
        QVERIFY(f.value(f.person.path, "aa1_Einkommen").isNull());
        // Strg+Z in the view takes back the date.
        QTest::keyClick(view, Qt::Key_Escape);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(f.value(f.person.path, "aa1_Geburtsdatum").isNull());
    }

    void pendingEntryIsCommittedOnFormSwitch()
    {
        FormFixture f;
        FormularApp app(nullptr, kxViewer::Formular, nullptr);
        kxFormView* view = showTable(app, 2001);
        auto* editor = editCell(view, 0, 2);
        QVERIFY(editor);
        editor->setText(QStringLiteral("Nicht verloren"));
        // Another form chosen while the entry is open.
        showForm(app, 2004);
        QCOMPARE(f.value(f.person.path, "aa1_Vorname").toQString(), QStringLiteral("Nicht verloren"));
        QVERIFY(app.addButton()->isVisible());
        QCOMPARE(app.addButton()->text(), QStringLiteral("Kind hinzufügen"));
    }

    void refusedPendingEntryKeepsTheFormAndTheText()
    {
        FormFixture f;
        FormularApp app(nullptr, kxViewer::Formular, nullptr);
        declSlist<Identifikator> pages;
        kxFormView* view = showTable(app, 2001);
        auto* editor = editCell(view, 1, 2);
        QVERIFY(editor);
        editor->setText(QStringLiteral("17.13.1980"));
        pages.append(new Identifikator(2004, 0, 3, 3, 0));
        app.showPages(pages);
        // Still the first form, the entry open with the typed text.
        QCOMPARE(app.getLastPages(), QList<Identifikator>{Identifikator(2001, 0, 3, 3, 0)});
        QVERIFY(view->isEditing());
        QCOMPARE(editor->text(), QStringLiteral("17.13.1980"));
        QVERIFY(app.messageLine()->text().startsWith(QStringLiteral("Geburtsdatum: ")));
        QVERIFY(f.value(f.person.path, "aa1_Geburtsdatum").isNull());
        // Mended, the switch goes through.
        editor->setText(QStringLiteral("17.12.1980"));
        app.showPages(pages);
        pages.deleteAll();
        QCOMPARE(f.value(f.person.path, "aa1_Geburtsdatum"), DatenTyp(zDate(17, 12, 1980)));
        QCOMPARE(app.getLastPages(), QList<Identifikator>{Identifikator(2004, 0, 3, 3, 0)});
        QVERIFY(app.messageLine()->isHidden());
    }

    // The pages a user fills in: sections and lines of the paper form, units,
    // amounts with thousands separators, the form's Tab order.
    void formPageShowsSectionsLinesAndUnits()
    {
        FormFixture f;
        f.person.fields[0].section = QStringLiteral("Angaben zur Person");
        f.person.fields[0].line = QStringLiteral("9");
        f.person.fields[2].section = QStringLiteral("Einkünfte");
        f.person.fields[2].line = QStringLiteral("31");
        f.person.fields[1].section = QStringLiteral("Angaben zur Person");
        f.person.fields << field("aa1_Entfernung", kxFieldType::Integer, "Entfernung");
        f.person.fields.last().unit = QStringLiteral("km");
        f.steuer->getVar(QStringLiteral("aa1_Einkommen"), f.person.path, true)->setValue(DatenTyp(EuroType::fromCents(4500000)));
        FormularApp app(nullptr, kxViewer::Formular, nullptr);
        showForm(app, 2001);
        QCOMPARE(app.formPages().size(), 1);
        kxFormPage* page = app.formPages().first();
        // Sections in the order of their first field; a field without one stays in the one before.
        QCOMPARE(page->tabOrder(), (QStringList{QStringLiteral("aa1_Vorname"), QStringLiteral("aa1_Geburtsdatum"),
                                                 QStringLiteral("aa1_Einkommen"), QStringLiteral("aa1_Entfernung")}));
        auto* heading = page->findChild<QLabel*>(QStringLiteral("abschnitt2"));
        QVERIFY(heading && heading->text().contains(QStringLiteral("Einkünfte")));
        auto text = [page](const QString& name) {
            auto* label = page->findChild<QLabel*>(name);
            return label ? label->text() : QStringLiteral("(fehlt)");
        };
        QCOMPARE(text(QStringLiteral("aa1_Einkommen.zeile")), QStringLiteral("Zeile 31"));
        QCOMPARE(text(QStringLiteral("aa1_Einkommen.einheit")), QStringLiteral("EUR"));
        QCOMPARE(text(QStringLiteral("aa1_Entfernung.einheit")), QStringLiteral("km"));
        auto* amount = qobject_cast<QLineEdit*>(page->getControl(QStringLiteral("aa1_Einkommen")));
        QVERIFY(amount);
        QCOMPARE(amount->text(), QStringLiteral("45.000,00"));
        // Label and input side by side, in one row of the section's grid.
        auto* label = page->findChild<QLabel*>();
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->buddy() == amount)
                label = l;
        QCOMPARE(label->buddy(), amount);
        QCOMPARE(label->text(), QStringLiteral("Einkommen"));
        // The table is the developer view.
        QVERIFY(!app.developerView());
        app.setDeveloperView(true);
        QVERIFY(app.getFormView()->isVisibleTo(&app));
        QVERIFY(!page->isVisibleTo(&app));
    }

    void amountsShowThousandsSeparators_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0,00");
        QTest::newRow("below a thousand") << qint64(99999) << QStringLiteral("999,99");
        QTest::newRow("thousands") << qint64(4500000) << QStringLiteral("45.000,00");
        QTest::newRow("millions") << qint64(123456789) << QStringLiteral("1.234.567,89");
        QTest::newRow("negative") << qint64(-123450) << QStringLiteral("-1.234,50");
    }
    void amountsShowThousandsSeparators()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, shown);
        const kxFieldSchema amount = field("Betrag", kxFieldType::Amount, "Betrag");
        const DatenTyp value(EuroType::fromCents(cents));
        QCOMPARE(kxFieldCheck::formatDisplay(amount, value), shown);
        // What the page shows reads back as the same amount.
        const kxFieldCheck::Result back = kxFieldCheck::parse(amount, shown);
        QVERIFY(back.ok);
        QCOMPARE(back.value.toEuro().cents(), cents);
    }

    // An IBAN shows in groups of four as on the bank card and is stored
    // without the spaces.
    void ibanShowsInGroupsOfFour_data()
    {
        QTest::addColumn<QString>("iban");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German") << "DE02120300000000202051" << "DE02 1203 0000 0000 2020 51";
        QTest::newRow("British, letters") << "GB82WEST12345698765432" << "GB82 WEST 1234 5698 7654 32";
    }
    void ibanShowsInGroupsOfFour()
    {
        QFETCH(QString, iban);
        QFETCH(QString, shown);
        const kxFieldSchema f = field("IBAN", kxFieldType::Iban, "IBAN");
        QCOMPARE(kxFieldCheck::formatDisplay(f, DatenTyp(iban)), shown);
        const kxFieldCheck::Result back = kxFieldCheck::parse(f, shown);
        QVERIFY(back.ok);
        QCOMPARE(back.value.toQString(), iban);
    }

    // A refused value stays in its field with the reason beside it; the
    // stored value is kept until the entry is mended.
    void refusedPageValueStaysBesideTheField()
    {
        FormFixture f;
        FormularApp app(nullptr, kxViewer::Formular, nullptr);
        showForm(app, 2001);
        declSlist<Identifikator> pages;
        app.show();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        kxFormPage* page = app.formPages().first();
        auto* date = qobject_cast<QLineEdit*>(page->getControl(QStringLiteral("aa1_Geburtsdatum")));
        QVERIFY(date);
        // The first field has the focus; Tab goes on in the form's order.
        QCOMPARE(QApplication::focusWidget(), page->getControl(QStringLiteral("aa1_Vorname")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), date);
        QTest::keyClicks(date, QStringLiteral("31.02.1980"));
        QTest::keyClick(date, Qt::Key_Return);  // Enter goes on to the next field
        QCOMPARE(QApplication::focusWidget(), page->getControl(QStringLiteral("aa1_Einkommen")));
        QVERIFY2(page->controlMessage(QStringLiteral("aa1_Geburtsdatum")).startsWith(QStringLiteral("Bitte geben Sie ein gültiges Datum")),
                 qPrintable(page->controlMessage(QStringLiteral("aa1_Geburtsdatum"))));
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("aa1_Geburtsdatum.meldung"))->isVisible());
        QCOMPARE(date->text(), QStringLiteral("31.02.1980"));
        QVERIFY(f.value(f.person.path, "aa1_Geburtsdatum").isNull());
        // Another form is refused while the value waits; nothing is lost.
        pages.append(new Identifikator(2004, 0, 3, 3, 0));
        app.showPages(pages);
        QCOMPARE(app.getLastPages(), QList<Identifikator>{Identifikator(2001, 0, 3, 3, 0)});
        QCOMPARE(date->text(), QStringLiteral("31.02.1980"));
        // Mended: stored, the message gone, the form may change.
        date->setFocus();
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("17.05.1980"));
        QTest::keyClick(date, Qt::Key_Tab);
        QCOMPARE(f.value(f.person.path, "aa1_Geburtsdatum"), DatenTyp(zDate(17, 5, 1980)));
        QVERIFY(page->controlMessage(QStringLiteral("aa1_Geburtsdatum")).isEmpty());
        QVERIFY(f.announced.contains(f.person.path));
        // An amount typed and left unconfirmed is stored when the form changes.
        auto* amount = qobject_cast<QLineEdit*>(page->getControl(QStringLiteral("aa1_Einkommen")));
        amount->setFocus();
        QTest::keyClicks(amount, QStringLiteral("1234,5"));
        app.showPages(pages);
        pages.deleteAll();
        QCOMPARE(f.value(f.person.path, "aa1_Einkommen").toEuro().cents(), qint64(123450));
        QCOMPARE(app.getLastPages(), QList<Identifikator>{Identifikator(2004, 0, 3, 3, 0)});
    }

    // A refusal, however long, lies below its field's row: the input column
    // of its section stays where it was and in line with the other sections'.
    void refusalMovesNoInputColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 520;
        QTest::newRow("wide") << 900;
    }
    void refusalMovesNoInputColumn()
    {
        QFETCH(int, width);
        FormFixture f;
        f.person.fields[0].section = QStringLiteral("Angaben zur Person");
        f.person.fields[1].section = QStringLiteral("Angaben zur Person");
        f.person.fields[2].section = QStringLiteral("Einkünfte");
        f.person.fields[0].line = QStringLiteral("9");  // a section with line numbers, one without
        FormularApp app(nullptr, kxViewer::Formular, nullptr);
        declSlist<Identifikator> pages;
        pages.append(new Identifikator(2001, 0, 3, 3, 0));
        app.showPages(pages);
        pages.deleteAll();
        app.resize(width, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        kxFormPage* page = app.formPages().first();
        const QStringList names{QStringLiteral("aa1_Vorname"), QStringLiteral("aa1_Geburtsdatum"),
                                QStringLiteral("aa1_Einkommen")};
        auto columns = [&] {
            QCoreApplication::processEvents();
            QList<int> x;
            for (const QString& name : names)
                x << page->getControl(name)->mapTo(page, QPoint(0, 0)).x();
            return x;
        };
        const QList<int> before = columns();
        QCOMPARE(before.at(0), before.at(2));  // one column on every section
        auto labelX = [page](const QString& field) {
            for (QLabel* l : page->findChildren<QLabel*>())
                if (l->buddy() == page->getControl(field))
                    return l->mapTo(page, QPoint(0, 0)).x();
            return -1;
        };
        QCOMPARE(labelX(QStringLiteral("aa1_Einkommen")), labelX(QStringLiteral("aa1_Vorname")));
        // Through the page: a date that does not exist.
        auto* date = qobject_cast<QLineEdit*>(page->getControl(QStringLiteral("aa1_Geburtsdatum")));
        date->setFocus();
        QTest::keyClicks(date, QStringLiteral("31.02.1980"));
        QTest::keyClick(date, Qt::Key_Return);
        QVERIFY(!page->controlMessage(QStringLiteral("aa1_Geburtsdatum")).isEmpty());
        auto* message = page->findChild<QLabel*>(QStringLiteral("aa1_Geburtsdatum.meldung"));
        QVERIFY(message);
        // Shown whole below the field, once the page's layouts have followed the text.
        auto shownWhole = [&] {
            return message->isVisible() && message->height() >= message->heightForWidth(message->width())
                   && message->geometry().top() >= date->geometry().bottom();
        };
        QTRY_VERIFY(shownWhole());
        QCOMPARE(columns(), before);
        // A reason of many words wraps below the field, within the page.
        const QString longReason = QStringLiteral("Dieser Wert passt nicht zu den übrigen Angaben der Erklärung, "
                                                  "bitte prüfen Sie das Geburtsdatum anhand des Personalausweises "
                                                  "und der Steueridentifikationsnummer noch einmal genau.");
        page->setControlMessage(QStringLiteral("aa1_Geburtsdatum"), longReason);
        QTRY_VERIFY(shownWhole() && message->height() > message->fontMetrics().height());
        QCOMPARE(columns(), before);
        QVERIFY(message->mapTo(page, QPoint(message->width(), 0)).x() <= page->width());
        if (const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR"); !keep.isEmpty())
            app.grab().save(QDir(keep).filePath(QStringLiteral("formseite-meldung-%1.png").arg(width)));
    }

    // In the narrowest layout a label wraps between its words and at the
    // joints of long compounds (hyphened there) and shows each part whole.
    void longLabelWordsAreNotCut()
    {
        FormFixture f;
        f.person.fields[0].label = QStringLiteral("Merkzeichen aG (außergewöhnlich gehbehindert)");
        f.person.fields[1].label = QStringLiteral("Aufwendungen für außergewöhnliche Belastungen");
        FormularApp app(nullptr, kxViewer::Formular, nullptr);
        declSlist<Identifikator> pages;
        pages.append(new Identifikator(2001, 0, 3, 3, 0));
        app.showPages(pages);
        pages.deleteAll();
        app.resize(200, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QCoreApplication::processEvents();
        kxFormPage* page = app.formPages().first();
        int checked = 0;
        for (QLabel* label : page->findChildren<QLabel*>()) {
            if (!label->buddy())
                continue;
            QVERIFY2(label->text().contains(QChar(0x00AD)) == label->text().contains(QStringLiteral("gewöhnlich")),
                     qPrintable(label->text()));
            for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("[ \u00AD]"))))
                QVERIFY2(label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(word),
                         qPrintable(QStringLiteral("%1: %2 px für „%3“").arg(label->text()).arg(label->contentsRect().width()).arg(word)));
            ++checked;
        }
        QCOMPARE(checked, 3);
    }

    // The info column's help shows the focused field's help.
    void focusedFieldsHelpIsShownInTheInfoColumn()
    {
        FormFixture f;
        f.person.fields[1].help = QStringLiteral("Tag, Monat und Jahr der Geburt.");
        PageWithHelp shown;
        FormularApp* app = shown.app;
        KLT::InfocenterTooltipp* help = shown.help;
        QVERIFY(shown.show(2001));
        app->formPages().first()->getControl(QStringLiteral("aa1_Geburtsdatum"))->setFocus();
        QTRY_VERIFY(help->text().contains(QStringLiteral("Tag, Monat und Jahr der Geburt.")));
        QVERIFY(help->text().contains(QStringLiteral("TT.MM.JJJJ")));
        app->formPages().first()->getControl(QStringLiteral("aa1_Vorname"))->setFocus();
        QTRY_VERIFY(!help->text().contains(QStringLiteral("Tag, Monat und Jahr der Geburt.")));
        QVERIFY(help->text().contains(QStringLiteral("Vorname")));
    }

    // An amount without help of its own is explained as such; one with its
    // own help (in full euros, say) is not contradicted by the general hint.
    void amountsGeneralHintOnlyWithoutOwnHelp_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("example");
        QTest::newRow("no help of its own") << QString() << true;
        QTest::newRow("help of its own") << QStringLiteral("Der Betrag netto in vollen Euro (Kennzahl 81).") << false;
    }
    void amountsGeneralHintOnlyWithoutOwnHelp()
    {
        QFETCH(QString, own);
        QFETCH(bool, example);
        FormFixture f;
        f.person.fields[2].help = own;
        PageWithHelp shown;
        FormularApp* app = shown.app;
        KLT::InfocenterTooltipp* help = shown.help;
        QVERIFY(shown.show(2001));
        app->formPages().first()->getControl(QStringLiteral("aa1_Einkommen"))->setFocus();
        QTRY_VERIFY(help->text().contains(QStringLiteral("Einkommen")));
        QVERIFY(help->text().contains(own));
        QCOMPARE(help->text().contains(QStringLiteral("zum Beispiel 1.234,56")), example);
    }

    // Another page chosen (from outside the form, as in the navigation): the
    // help column speaks of that page, not of the field of the page before.
    void helpColumnFollowsThePageShown()
    {
        FormFixture f;
        f.person.fields[1].help = QStringLiteral("Tag, Monat und Jahr der Geburt.");
        f.child.fields[0].help = QStringLiteral("Vorname des Kindes wie in der Geburtsurkunde.");
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* outside = new QLineEdit(&window);
        auto* app = new FormularApp(nullptr, kxViewer::Formular, &window);
        auto* help = new KLT::InfocenterTooltipp(&window);
        layout->addWidget(outside);
        layout->addWidget(app);
        layout->addWidget(help);
        showForm(*app, 2001);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        app->formPages().first()->getControl(QStringLiteral("aa1_Geburtsdatum"))->setFocus();
        QTRY_VERIFY(help->text().contains(QStringLiteral("Tag, Monat und Jahr der Geburt.")));
        outside->setFocus();
        showForm(*app, 2004);
        QVERIFY(!help->text().contains(QStringLiteral("Tag, Monat und Jahr der Geburt.")));
        QVERIFY(help->text().contains(QStringLiteral("Vorname des Kindes wie in der Geburtsurkunde.")));
    }

    void caseTextsAreShownAsPlainText()
    {
        FormFixture f;
        f.steuer->getVar(QStringLiteral("aa1_Vorname"), f.person.path)
            ->setValue(DatenTyp(QStringLiteral("<img src=x> $TR(ZELVANTO)")));
        FormularApp app(nullptr, kxViewer::Formular, nullptr);
        declSlist<Identifikator> pages;
        Identifikator titled(2001, 0, 3, 3, 0);
        titled.setTitel(QStringLiteral("<b>fett</b>"));
        pages.append(new Identifikator(titled));
        app.showPages(pages);
        pages.deleteAll();
        QCOMPARE(app.getFormView()->item(0, 2)->text(), QStringLiteral("<img src=x> $TR(ZELVANTO)"));
        auto* title = app.findChild<QLabel*>(QStringLiteral("formTitle"));
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(title->text(), QStringLiteral("<b>fett</b>"));
    }
};

QUON_TEST(TestFormView)
#include "tst_formview.moc"
