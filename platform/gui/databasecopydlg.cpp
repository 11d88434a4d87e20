#include "databasecopydlg.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/core/projektindex.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/safefile.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

namespace Interaction = KltServices::Interaction;

const QString Title = QStringLiteral("Datenbank kopieren");
const QString CashBook = QStringLiteral("Kassenbuch");

// The cash book of the active case, when the case keeps one.
KontoGlobal* activeCashBook()
{
    const ProjektIndex active = ProjektIndex::activeIndex();
    const Steuer* fall = GetSteuerPtr(active);
    if (!fall)
        return nullptr;
    for (const CaseDocument& doc : fall->documents())
        if (doc.uuid == KontoGlobal::DocumentId)
            return GetKontoGlobal(active);
    return nullptr;
}

} // namespace

kxDatabaseCopyDlg::kxDatabaseCopyDlg(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("kxDatabaseCopyDlg"));
    setWindowTitle(Title);
    m_sources = new QComboBox(this);
    m_sources->setObjectName(QStringLiteral("datenbanken"));
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setWordWrap(true);
    if (!GetSteuerPtr(ProjektIndex::activeIndex()))
        m_note->setText(QStringLiteral("Kein Fall geöffnet."));
    else if (activeCashBook())
        m_sources->addItem(CashBook);
    else
        m_note->setText(QStringLiteral("Der geöffnete Fall hat keine Datenbank (kein Kassenbuch)."));
    if (m_sources->count() > 0)
        m_note->setText(QStringLiteral("Die Datenbank wird im geöffneten Zustand kopiert; am Fall ändert sich nichts."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_copy = buttons->addButton(QStringLiteral("Kopieren..."), QDialogButtonBox::ActionRole);
    m_copy->setEnabled(m_sources->count() > 0);
    connect(m_copy, &QPushButton::clicked, this, &kxDatabaseCopyDlg::copyChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Datenbank:"), m_sources);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_note);
    layout->addStretch(1);
    layout->addWidget(buttons);
    resize(480, 180);
}

bool kxDatabaseCopyDlg::copyDatabase(QSqlDatabase& db, const QString& target, QString* why)
{
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    const QFileInfo info(target);
    if (target.trimmed().isEmpty() || !info.isAbsolute())
        return fail(QStringLiteral("Das Ziel ist kein vollständiger Dateipfad."));
    if (!db.isOpen())
        return fail(QStringLiteral("Die Datenbank ist nicht geöffnet."));
    const QFileInfo own(db.databaseName());
    if (info.exists() && own.exists() && info.canonicalFilePath() == own.canonicalFilePath())
        return fail(QStringLiteral("Das Ziel ist die Datenbank selbst."));
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("Das Ziel ist keine Datei."));
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return fail(QStringLiteral("Den Ordner \"%1\" gibt es nicht.").arg(QDir::toNativeSeparators(folder.path())));
    // The copy goes into an empty temporary beside the target (SQLite writes
    // into an empty file) and takes the target's name only when complete.
    QString sqlError;
    QString saveError;
    const bool copied = KltSafeFile::replace(
        info.absoluteFilePath(),
        [&](const QString& temporary) {
            QSqlQuery q(db);
            if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) {
                sqlError = q.lastError().text();
                return false;
            }
            q.addBindValue(temporary);
            if (!q.exec()) {
                sqlError = q.lastError().text();
                return false;
            }
            q.finish();
            return true;
        },
        &saveError);
    if (!copied)
        return fail(sqlError.isEmpty() ? saveError : QStringLiteral("SQLite meldet: %1").arg(sqlError));
    return true;
}

void kxDatabaseCopyDlg::copyChosen()
{
    KontoGlobal* book = m_sources->currentText() == CashBook ? activeCashBook() : nullptr;
    QSqlDatabase* db = book ? book->GetDBConnectKonto_Ptr() : nullptr;
    if (!db) {
        kxError(this,
                QStringLiteral("Die Datenbank \"%1\" des Falls lässt sich nicht öffnen. Es wurde nichts kopiert.%2")
                    .arg(m_sources->currentText(), book && !book->lastError().isEmpty()
                                                       ? QStringLiteral("\n") + book->lastError()
                                                       : QString()),
                false, QStringLiteral("Fehler"), 0x2000);
        return;
    }
    const QString proposal =
        QDir(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)).filePath(QStringLiteral("Kassenbuch.sqlite"));
    const QString target = Interaction::getSaveFileName(this, Title, proposal,
                                                        QStringLiteral("SQLite-Datenbank (*.sqlite *.db);;Alle Dateien (*)"));
    if (target.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    if (QFileInfo::exists(target)
        && !kxError(this, QStringLiteral("Die Datei \"%1\" gibt es schon. Soll sie ersetzt werden?").arg(KltServices::literalText(shown)), false,
                    QStringLiteral("Frage"), 0x2004)
                .isYes())
        return;
    QString why;
    if (!copyDatabase(*db, target, &why)) {
        kxError(this,
                QStringLiteral("Die Datenbank \"%1\" konnte nicht nach \"%2\" kopiert werden. %3")
                    .arg(KltServices::literalText(m_sources->currentText()), KltServices::literalText(shown), why),
                false, QStringLiteral("Fehler"), 0x2000);
        return;
    }
    Hinweis(this, QStringLiteral("Die Datenbank \"%1\" wurde nach \"%2\" kopiert.").arg(KltServices::literalText(m_sources->currentText()), KltServices::literalText(shown)));
}
