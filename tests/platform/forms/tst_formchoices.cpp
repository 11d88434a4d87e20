// Every entry of every choice list of the shipped form set, as the form page
// shows it: its text whole (no character of the macro engine's literal
// marks, no box in place of a parenthesis), chosen in the page's drop-down
// it passes the field's check and stores the entry's value, and the stored
// value is shown again as that entry.
#include <platform/core/formpaths.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>
#include <platform/forms/formschema.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxformview.h>
#include <platform/resources/resourcemodule.h>
#include <platform/widgets/kxcontrols.h>
#include <tests/support/testmain.h>

#include <QAbstractItemView>
#include <QComboBox>

namespace {

std::unique_ptr<FormSchema> shipped()
{
    QByteArray json;
    KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("QUON_FORMULARE"), QStringLiteral("XMLRES"),
                                   json);
    FormSchema::Result r = FormSchema::fromJson(json);
    if (!r.schema)
        qWarning("%s", qPrintable(r.error));
    return std::move(r.schema);
}

// A character a reader must never see: the private-use marks and controls.
bool hasHiddenCharacter(const QString& text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_PrivateUse || c.category() == QChar::Other_Control
            || c.unicode() == 0xFFFD)
            return true;
    return false;
}

// The record's path of the first instance, as the form view opens a new one.
QString instancePath(const kxRecordSchema& record)
{
    return record.repeat == kxRepeat::Instance ? record.path + QStringLiteral("{1}") : record.path;
}

} // namespace

class TestFormChoices : public QObject
{
    Q_OBJECT
private slots:
    void everyChoiceIsShownWholeAndPassesItsCheck_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("field");
        static std::unique_ptr<FormSchema> schema = shipped();
        QVERIFY(schema);
        int lists = 0;
        for (const auto& record : schema->records())
            for (const kxFieldSchema& f : record->fields)
                if (f.type == kxFieldType::Choice) {
                    QTest::newRow(qPrintable(record->path + QLatin1Char('/') + f.name)) << record->path << f.name;
                    ++lists;
                }
        // The form set has choice lists (religion, state, salutation, ...).
        QVERIFY(lists > 10);
    }

    void everyChoiceIsShownWholeAndPassesItsCheck()
    {
        QFETCH(QString, record);
        QFETCH(QString, field);
        std::unique_ptr<FormSchema> schema = shipped();
        QVERIFY(schema);
        const kxRecordSchema* rec = schema->recordFor(record);
        QVERIFY(rec);
        const kxFieldSchema* f = rec->field(field);
        QVERIFY(f);
        kxFormSchemas::setRecordSchemaHook([&schema](const QString& path) { return schema->recordFor(path); });
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        QVERIFY(steuer);
        const QString path = instancePath(*rec);
        // The page as the form viewer builds it, in a view holding the record's rows.
        kxFormView view(nullptr);
        if (rec->formNr) {
            kxFormPaths::registerForm(rec->formNr, rec->path);
            view.showPages({Identifikator(rec->formNr, 0, BESITZER_BEIDE, 3, 0)});
        }
        kxFormPage page(&view, path, rec, rec->title, {}, false, nullptr);
        auto* box = qobject_cast<kxChoiceBox*>(page.getControl(field));
        QVERIFY2(box, "kein Auswahlfeld auf der Seite");
        QCOMPARE(box->count(), f->choices.size() + 1); // the empty first entry clears the field
        const bool onPage = rec->formNr && view.rowOf(path, field) >= 0;
        for (int i = 0; i < f->choices.size(); ++i) {
            const kxFieldChoice& choice = f->choices.at(i);
            const QString shown = box->itemText(i + 1);
            QVERIFY2(!hasHiddenCharacter(choice.text), qPrintable(choice.text));
            QCOMPARE(shown, choice.text);
            // The open list is wide enough for the entry.
            QVERIFY2(box->view()->minimumWidth() >= box->fontMetrics().horizontalAdvance(shown), qPrintable(shown));
            // The text shown passes the field's check as that entry's value.
            const kxFieldCheck::Result r = kxFieldCheck::parse(*f, shown);
            QVERIFY2(r.ok, qPrintable(shown + QStringLiteral(": ") + r.error));
            bool numeric = false;
            const int n = choice.value.toInt(&numeric);
            QCOMPARE(r.value.toQString(), numeric ? QString::number(n) : choice.value);
            QCOMPARE(kxFieldCheck::formatDisplay(*f, r.value), choice.text);
            if (!onPage)
                continue;
            // Chosen in the drop-down, as the user chooses it.
            box->setCurrentIndex(i + 1);
            emit box->activated(i + 1);
            const DatenBase* stored = steuer->findDB(path);
            const Variable* var = stored ? stored->getVar(field) : nullptr;
            QVERIFY2(var, qPrintable(QStringLiteral("nicht gespeichert: ") + shown + QStringLiteral(" ") + view.message()));
            QCOMPARE(var->value().toQString(), r.value.toQString());
            page.reread();
            QCOMPARE(box->currentText(), choice.text);
        }
        kxFormSchemas::setRecordSchemaHook(nullptr);
        kxFormPaths::reset();
        kx_deleteAllSteuerPtr();
    }

    // The bank account's page: the IBAN shows whole, in groups of four, and
    // the lists of the person's page (religion, state) their longest entry.
    void inputsAreWideEnoughForTheirContent()
    {
        std::unique_ptr<FormSchema> schema = shipped();
        QVERIFY(schema);
        kx_neuesProjekt(ProjektIndex::activeIndex());
        const kxRecordSchema* bank = schema->recordFor(QStringLiteral("Bk_[M]\\Bk0001_"));
        QVERIFY(bank);
        kxFormPage page(nullptr, bank->path, bank, bank->title, {}, false, nullptr);
        QWidget* iban = page.getControl(QStringLiteral("IBAN"));
        QVERIFY(iban);
        QVERIFY(iban->width() >= iban->fontMetrics().horizontalAdvance(QStringLiteral("DE89 3704 0044 0532 0130 00")));
        const kxRecordSchema* person = schema->recordFor(QStringLiteral("Aa_[M]\\Aa0001_"));
        QVERIFY(person);
        kxFormPage personPage(nullptr, person->path, person, person->title, {}, false, nullptr);
        for (const char* name : {"aa1_Bundesland", "aa1_Religion"}) {
            auto* box = qobject_cast<QComboBox*>(personPage.getControl(QString::fromLatin1(name)));
            QVERIFY2(box, name);
            for (const QString& text : {QStringLiteral("Nordrhein-Westfalen"), QStringLiteral("römisch-katholisch")})
                if (box->findText(text) >= 0)
                    QVERIFY2(box->width() > box->fontMetrics().horizontalAdvance(text) + 20, qPrintable(text));
        }
        kx_deleteAllSteuerPtr();
    }
};

QUON_TEST(TestFormChoices)
#include "tst_formchoices.moc"
