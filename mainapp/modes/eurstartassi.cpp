#include <mainapp/modes/eurstartassi.h>

#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/modeyears.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interaction.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace EurStart {

QString masterRecordPath()
{
    return QStringLiteral("KONT[M]\\STAMM001");
}

namespace {

Data* dataOf(KLT::WizardDialogInterface* step)
{
    return static_cast<Data*>(step->DataPointer());
}

// One question of the wizard: a label and its field.
class Step : public KLT::WizardDialogInterface
{
public:
    Step(KLT::Wizard* wizard, const QString& name, const QString& question, QWidget* field)
        : KLT::WizardDialogInterface(nullptr, wizard, name), m_field(field)
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(question, this);
        label->setWordWrap(true);
        layout->addWidget(label);
        m_error = new QLabel(this);
        m_error->setObjectName(QStringLiteral("hint"));
        m_error->setStyleSheet(QStringLiteral("color:#c62828"));
        field->setParent(this);
        layout->addWidget(field);
        layout->addWidget(m_error);
        layout->addStretch();
    }

protected:
    bool refuse(const QString& why)
    {
        m_error->setText(why);
        return false;
    }
    QWidget* m_field;
    QLabel* m_error;
};

class TextStep : public Step
{
public:
    TextStep(KLT::Wizard* wizard, const QString& name, const QString& question, QString Answers::*target,
             const QString& missing)
        : Step(wizard, name, question, new QLineEdit), m_target(target), m_missing(missing)
    {
    }
    void showStep() override { edit()->setText(dataOf(this)->answers.*m_target); }
    bool checkInput(KLT::WizardStepDirections direction) override
    {
        if (direction == KLT::WizardStepBack)
            return true;
        if (edit()->text().trimmed().isEmpty())
            return refuse(m_missing);
        dataOf(this)->answers.*m_target = edit()->text().trimmed();
        return true;
    }
    QLineEdit* edit() const { return static_cast<QLineEdit*>(m_field); }

private:
    QString Answers::*m_target;
    QString m_missing;
};

// The business's name, and where it is (optional; a postcode has five digits).
class BetriebStep : public TextStep
{
public:
    BetriebStep(KLT::Wizard* wizard)
        : TextStep(wizard, QStringLiteral("betrieb"), QStringLiteral("Wie heißt Ihr Betrieb, oder was ist Ihre Tätigkeit?"),
                   &Answers::business, QStringLiteral("Bitte geben Sie Ihren Betrieb an."))
    {
        auto* form = new QFormLayout;
        for (QLineEdit** edit : {&m_street, &m_plz, &m_ort})
            *edit = new QLineEdit(this);
        m_street->setObjectName(QStringLiteral("strasse"));
        m_plz->setObjectName(QStringLiteral("plz"));
        m_ort->setObjectName(QStringLiteral("ort"));
        m_plz->setMaxLength(5);
        form->addRow(QStringLiteral("Straße und Hausnummer:"), m_street);
        form->addRow(QStringLiteral("Postleitzahl:"), m_plz);
        form->addRow(QStringLiteral("Ort:"), m_ort);
        static_cast<QVBoxLayout*>(layout())->insertLayout(2, form);
    }
    void showStep() override
    {
        TextStep::showStep();
        const Answers& a = dataOf(this)->answers;
        m_street->setText(a.street);
        m_plz->setText(a.plz);
        m_ort->setText(a.ort);
    }
    bool checkInput(KLT::WizardStepDirections direction) override
    {
        if (direction == KLT::WizardStepBack)
            return true;
        const QString plz = m_plz->text().trimmed();
        if (!plz.isEmpty() && !QRegularExpression(QStringLiteral("^\\d{5}$")).match(plz).hasMatch())
            return refuse(QStringLiteral("Die Postleitzahl hat fünf Ziffern."));
        if (!TextStep::checkInput(direction))
            return false;
        Answers& a = dataOf(this)->answers;
        a.street = m_street->text().trimmed();
        a.plz = plz;
        a.ort = m_ort->text().trimmed();
        return true;
    }

private:
    QLineEdit* m_street = nullptr;
    QLineEdit* m_plz = nullptr;
    QLineEdit* m_ort = nullptr;
};

class YearStep : public Step
{
public:
    YearStep(KLT::Wizard* wizard, int defaultYear)
        : Step(wizard, QStringLiteral("jahr"), QStringLiteral("Für welches Jahr erstellen Sie die "
                                                              "Einnahmenüberschussrechnung?"),
               new QSpinBox),
          m_default(defaultYear)
    {
        // The books are kept in the tax year of the cash-basis mode, the
        // program's tax year: a file of another year could not be opened in
        // it again.
        spin()->setRange(defaultYear, defaultYear);
    }
    void showStep() override { spin()->setValue(dataOf(this)->answers.year ? dataOf(this)->answers.year : m_default); }
    bool checkInput(KLT::WizardStepDirections) override
    {
        dataOf(this)->answers.year = spin()->value();
        return true;
    }
    QSpinBox* spin() const { return static_cast<QSpinBox*>(m_field); }

private:
    int m_default;
};

class ChoiceStep : public Step
{
public:
    ChoiceStep(KLT::Wizard* wizard, const QString& name, const QString& question, const QStringList& texts,
               const QStringList& values, bool vat)
        : Step(wizard, name, question, new QComboBox), m_values(values), m_vat(vat)
    {
        combo()->addItems(texts);
    }
    bool checkInput(KLT::WizardStepDirections) override
    {
        Answers& a = dataOf(this)->answers;
        if (m_vat) {
            a.vatStatus = combo()->currentIndex();
            a.vatPeriod = m_period->currentIndex();
            a.taxation = m_taxation->currentIndex();
        } else {
            a.chart = m_values.value(combo()->currentIndex());
        }
        return true;
    }
    void showStep() override
    {
        const Answers& a = dataOf(this)->answers;
        combo()->setCurrentIndex(m_vat ? a.vatStatus : qMax(0, m_values.indexOf(a.chart)));
        if (m_vat) {
            m_period->setCurrentIndex(a.vatPeriod);
            m_taxation->setCurrentIndex(a.taxation);
        }
    }
    // With the VAT question: how often the advance returns are filed and on
    // what the tax is due.
    void addVatQuestions()
    {
        auto* form = new QFormLayout;
        m_period = new QComboBox(this);
        m_period->setObjectName(QStringLiteral("voranmeldungszeitraum"));
        m_period->addItems({QStringLiteral("vierteljährlich"), QStringLiteral("monatlich")});
        m_taxation = new QComboBox(this);
        m_taxation->setObjectName(QStringLiteral("besteuerungsart"));
        m_taxation->addItems({QStringLiteral("nach vereinnahmten Entgelten (Ist-Versteuerung)"),
                              QStringLiteral("nach vereinbarten Entgelten (Soll-Versteuerung)")});
        form->addRow(QStringLiteral("Umsatzsteuer-Voranmeldung:"), m_period);
        form->addRow(QStringLiteral("Besteuerung:"), m_taxation);
        static_cast<QVBoxLayout*>(layout())->insertLayout(2, form);
        auto enable = [this](int index) {
            m_period->setEnabled(index == 1);
            m_taxation->setEnabled(index == 1);
        };
        QObject::connect(combo(), QOverload<int>::of(&QComboBox::currentIndexChanged), this, enable);
        enable(combo()->currentIndex());
    }
    QComboBox* combo() const { return static_cast<QComboBox*>(m_field); }

private:
    QStringList m_values;
    bool m_vat;
    QComboBox* m_period = nullptr;
    QComboBox* m_taxation = nullptr;
};

} // namespace

KLT::Wizard* createWizard(QWidget* parent, int defaultYear)
{
    auto* wizard = new KLT::Wizard(parent);
    wizard->setObjectName(QStringLiteral("EurStartWizard"));
    wizard->setDataPointer(new Data);
    QList<KLT::WizardStep> steps;
    auto add = [&](KLT::WizardDialogInterface* widget, int id, const QString& title) {
        KLT::WizardStep step;
        wizard->prepareWizardStep(widget, id, title, step);
        steps << step;
    };
    add(new TextStep(wizard, QStringLiteral("name"), QStringLiteral("Wie heißen Sie?"), &Answers::name,
                     QStringLiteral("Bitte geben Sie Ihren Namen ein.")),
        1, QStringLiteral("Name"));
    add(new BetriebStep(wizard), 2, QStringLiteral("Betrieb"));
    add(new YearStep(wizard, defaultYear), 3, QStringLiteral("Jahr"));
    add(new ChoiceStep(wizard, QStringLiteral("kontenrahmen"), QStringLiteral("Welchen Kontenrahmen verwenden Sie?"),
                       {QStringLiteral("SKR 03"), QStringLiteral("SKR 04")},
                       {QStringLiteral("SKR03"), QStringLiteral("SKR04")}, false),
        4, QStringLiteral("Kontenrahmen"));
    auto* vat = new ChoiceStep(wizard, QStringLiteral("umsatzsteuer"), QStringLiteral("Sind Sie umsatzsteuerpflichtig?"),
                               {QStringLiteral("Nein, ich bin Kleinunternehmer"),
                                QStringLiteral("Ja, ich bin umsatzsteuerpflichtig")},
                               {}, true);
    vat->addVatQuestions();
    add(vat, 5, QStringLiteral("Umsatzsteuer"));
    wizard->setSteps(steps);
    return wizard;
}

Address splitStreet(const QString& typed)
{
    const QString text = typed.simplified();
    static const QRegularExpression number(QStringLiteral("^(.*\\S)\\s+(\\d+\\s*[A-Za-z]?(\\s*[-/]\\s*\\d*\\s*[A-Za-z]?)?)$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return {text, QString()};
    return {m.captured(1), QString(m.captured(2)).remove(QLatin1Char(' '))};
}

bool writeAnswers(const Answers& a)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    DatenBase* record = steuer ? steuer->GetDB(masterRecordPath(), true) : nullptr;
    if (!record)
        return false;
    auto set = [record](const char* name, const DatenTyp& value) {
        if (Variable* v = record->getVar(QString::fromLatin1(name), QString(), true))
            v->setValue(value);
    };
    set("Name", DatenTyp(a.name));
    set("Betrieb", DatenTyp(a.business));
    set("Jahr", DatenTyp(a.year));
    set("Kontenrahmen", DatenTyp(a.chart));
    set("UStPflicht", DatenTyp(a.vatStatus));
    set("Strasse", DatenTyp(a.street));
    set("PLZ", DatenTyp(a.plz));
    set("Ort", DatenTyp(a.ort));
    // 41 stands for quarterly returns, 1 for monthly ones (the period codes
    // of the advance return); Ist or Soll.
    set("UStVAZeitraum", DatenTyp(a.vatPeriod == 1 ? 1 : 41));
    set("Besteuerungsart", DatenTyp(a.taxation == 1 ? QStringLiteral("Soll") : QStringLiteral("Ist")));
    // The name typed reaches the taxpayer's page: its last word the surname
    // (from a particle such as "von" on), the words before it the first names;
    // what the page holds already stays.
    const QStringList words = a.name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    static const QStringList particles{QStringLiteral("von"), QStringLiteral("vom"), QStringLiteral("zu"),
                                       QStringLiteral("zur"), QStringLiteral("van"), QStringLiteral("de"),
                                       QStringLiteral("der"), QStringLiteral("den"), QStringLiteral("ten"),
                                       QStringLiteral("ter")};
    int surname = words.size() - 1;
    for (int i = 1; i < words.size() - 1; ++i)
        if (particles.contains(words.at(i))) {
            surname = i;
            break;
        }
    if (DatenBase* taxpayer = words.isEmpty() ? nullptr : steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)) {
        const auto fill = [taxpayer](const QString& name, const QString& value) {
            Variable* v = taxpayer->getVar(name, QString(), true);
            if (v && !value.isEmpty() && v->value().toQString().trimmed().isEmpty())
                v->setValue(DatenTyp(value));
        };
        fill(QStringLiteral("aa1_Name"), QStringList(words.mid(surname)).join(QLatin1Char(' ')));
        fill(QStringLiteral("aa1_Vorname"), QStringList(words.mid(0, surname)).join(QLatin1Char(' ')));
        // The address typed is where the person lives: it reaches the
        // taxpayer's address fields (the house number split off the street:
        // "Lindenweg 5a" is street "Lindenweg", number "5a"), unless the page
        // holds an address already, which stays whole.
        const Address address = splitStreet(a.street);
        const QStringList fields{QStringLiteral("aa1_Strasse"), QStringLiteral("aa1_Hausnummer"),
                                 QStringLiteral("aa1_PLZ"), QStringLiteral("aa1_Ort")};
        bool held = false;
        for (const QString& field : fields)
            if (const Variable* v = taxpayer->getVar(field))
                held = held || !v->value().toQString().trimmed().isEmpty();
        if (!held) {
            fill(fields.at(0), address.street);
            fill(fields.at(1), address.number);
            fill(fields.at(2), a.plz);
            fill(fields.at(3), a.ort);
        }
    }
    return true;
}

QString temporaryFileName(const QString& homeDir, const QString& extension)
{
    QString base = homeDir;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    base += QStringLiteral("eurtmp");
    QString name = base + extension;
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = base + QString::number(n) + extension;
    return name;
}

bool isTemporaryFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    static const QRegularExpression name(QStringLiteral("^eurtmp\\d*(\\.[A-Za-z0-9]+)?$"));
    return name.match(file.fileName()).hasMatch()
           && QDir(file.absolutePath()) == QDir(KLT_ApplicationDirectories::getWriteableHomeDir());
}

} // namespace EurStart

int kx_eurStartAssi(int, const QString&, bool* outFlag)
{
    if (outFlag)
        *outFlag = false;
    QDialog dialog(kxCommonApplication::commonMainWidget());
    dialog.setObjectName(QStringLiteral("EurStartDialog"));
    dialog.setWindowTitle(QStringLiteral("Neue Einnahmenüberschussrechnung"));
    dialog.resize(640, 400);
    auto* layout = new QVBoxLayout(&dialog);
    KLT::Wizard* wizard = EurStart::createWizard(&dialog, ModeYears::of(PROGRAM_MODE::EUE));
    layout->addWidget(wizard);
    QObject::connect(wizard, &KLT::Wizard::finished, &dialog, &QDialog::accept);
    QObject::connect(wizard, &KLT::Wizard::cancelled, &dialog, &QDialog::reject);
    wizard->start();
    if (KltServices::Interaction::execDialog(&dialog) != QDialog::Accepted)
        return 0;
    const auto* data = static_cast<EurStart::Data*>(wizard->DataPointer());
    return EurStart::writeAnswers(data->answers) ? 1 : 0;
}
