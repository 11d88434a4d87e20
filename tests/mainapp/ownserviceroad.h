#pragma once
// What the road tests of the online banking set-ups share: typing as a user
// does, the visible text of a page, the client as a fresh installation
// finds it, the test bank's bookings in a case, the in-program account
// set-up's bank page (the sort code typed, the service's completion taken)
// and the screenshots in the sizes a user's screen may have.
#include <mainapp/window/localservices.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/imports/sks0001.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungdialog.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTextDocumentFragment>
#include <QtTest>

#include <algorithm>

namespace OwnServiceRoad {

inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Types into a field key by key, umlauts included (QTest's key clicks take ASCII only).
inline void typeInto(QWidget* field, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (!edit)
        return;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
    settle();
}

// The client as a fresh installation finds it: no address, not logged in.
inline void freshClient()
{
    kxOptionsGlobal::updateOptionDataNotPersistent(QString(), QStringLiteral("BaseUrl"), QStringLiteral("Cloud"));
    kxCloudAccessManager::getInstance()->reloadOptions();
}

// A fresh installation's data: the own service's folder gone.
inline void freshInstallation()
{
    QStandardPaths::setTestModeEnabled(true);
    QDir(QuonLocalServices::dienstDataDir()).removeRecursively();
}

// The labels a user reads on a page, joined by '|'.
inline QString pageText(QWidget* page)
{
    QStringList out;
    if (!page)
        return QString();
    for (QLabel* l : page->findChildren<QLabel*>())
        if (l->isVisibleTo(page) && !l->text().isEmpty())
            out << QTextDocumentFragment::fromHtml(l->text()).toPlainText();
    return out.join(QLatin1Char('|'));
}

// The bookings of the test bank's accounts in a case.
inline QList<KLT::BoxItem> testBankItems(const Sks0001_& table)
{
    QList<KLT::BoxItem> out;
    for (const KLT::BoxItem& b : table.boxItems(KLT::BoxItem::TypeBooking))
        if (b.getAccountID().contains(QLatin1String("99912345")))
            out << b;
    return out;
}

// The same as (day, cents), sorted.
inline QList<QPair<QString, qint64>> testBankDays(const Sks0001_& table)
{
    QList<QPair<QString, qint64>> out;
    for (const KLT::BoxItem& b : testBankItems(table))
        out << qMakePair(b.getDate().toString(Qt::ISODate), b.getAmount().cents());
    std::sort(out.begin(), out.end());
    return out;
}

// The sort code typed on the account set-up's bank page and the service's
// completion at row taken once it opens by itself; false when it has no such row
// (rows: how many it must list, -1 any).
inline bool chooseBank(KontoEinrichtungPage2* page, const QString& code, int row = 0, int rows = -1)
{
    if (!page)
        return false;
    typeInto(page->getControl(QStringLiteral("bankleitzahl")), code);
    auto* completions = page->completer() ? qobject_cast<QStandardItemModel*>(page->completer()->model()) : nullptr;
    QTest::qWaitFor([&] { return completions && page->completer()->popup()->isVisible(); }, 30000);
    if (!completions || completions->rowCount() <= row || (rows >= 0 && completions->rowCount() != rows))
        return false;
    emit page->completer()->activated(completions->index(row, 0));
    settle();
    return true;
}

// The window at both sizes a user's screen may have.
inline void shoot(QWidget* host, const QDir& shots, const QString& name)
{
    for (const QSize& size : {QSize(1280, 800), QSize(1024, 768)}) {
        host->window()->resize(size);
        settle();
        host->window()->grab().save(
            shots.filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
    }
}

} // namespace OwnServiceRoad
