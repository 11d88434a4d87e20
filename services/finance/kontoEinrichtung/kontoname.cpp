#include "kontoname.h"

#include <platform/core/datenbaseregistry.h>
#include <platform/services/dialogbutton.h>

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
kxAddDatenBaseBuildList registerRecord("KontoName01_", &kxDatenBaseBuild<KontoName01_>::create,
                                       &kxDatenBaseBuild<KontoName01_>::construct, &kxDatenBaseBuild<KontoName01_>::size);
}

KontoName01_::KontoName01_() : DatenBase(QStringLiteral("KontoName01_"), QStringLiteral("KontoName01_"))
{
    initVars();
    Clear(0);
}

int KontoName01_::initVars()
{
    if (varCount() > 0)
        return varCount();
    addVar(QStringLiteral("kontonummer"), DatenTyp(QString()));
    addVar(QStringLiteral("bankname"), DatenTyp(QString()));
    addVar(QStringLiteral("kontoname"), DatenTyp(QString()));
    return varCount();
}

QString KontoName01_::value(const QString& name) const
{
    const Variable* v = getVar(name);
    return v ? v->toQString() : QString();
}

void KontoName01_::setValue(const QString& name, const QString& value)
{
    if (Variable* v = getVar(name))
        v->setValue(DatenTyp(value));
}

KontoName01::KontoName01(QWidget* parent, const zResId& resId) : zWinDialog(parent, resId, 0) {}

void KontoName01::initDialog()
{
    m_data = dynamic_cast<KontoName01_*>(GetEditDaten());
}

KontoNameDialog::KontoNameDialog(const ZelvantoAccount& account, QWidget* parent) : KLT::Dialog(parent)
{
    setWindowTitle(QStringLiteral("Kontonamen bearbeiten"));
    setMinimumWidth(700);
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    auto* outer = new QVBoxLayout(this);
    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 20, 0);
    m_page = new KontoName01(this, zResId(21576, QString()));
    m_page->setWindowFlags(Qt::Widget);
    m_page->setContentsMargins(20, 20, 0, 1);
    m_record.reset(DatenBaseRegistry::create(QStringLiteral("KontoName01_")));
    if (auto* record = dynamic_cast<KontoName01_*>(m_record.get())) {
        record->setValue(QStringLiteral("bankname"), account.bankName);
        record->setValue(QStringLiteral("kontonummer"), account.accountNumber);
        record->setValue(QStringLiteral("kontoname"), account.name);
        m_page->SetEditDaten(record);
    }
    m_page->initDialog();
    m_page->readXml(QString::fromUtf8(loadResource(kx_getXmlResourceDll(1), 21576, QStringLiteral("XMLRES"))), true);
    layout->addWidget(m_page);
    outer->addWidget(content);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

KontoNameDialog::~KontoNameDialog()
{
    if (m_page) {
        m_page->SetEditDaten(nullptr);
        m_page->deletedEditDatenPtr();
    }
}
