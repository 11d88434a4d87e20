#pragma once
// A main window with an empty income-tax case in the active slot, the ini,
// options and case files in a temporary folder.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxautosave.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/otherinstance.h>

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

struct CaseFixture : QuonFixture {
    std::unique_ptr<kxQvkMainWindow> window;
    QString folder;

    explicit CaseFixture(kxQvkMainWindow* w = nullptr)
    {
        folder = dir.filePath(QStringLiteral("faelle"));
        QDir().mkpath(folder);
        KLT::Project::setAvailibleModi(0x1 | 0x2 | 0x8 | 0x200 | 0x10000 | 0x4000000);
        KLT::Project::setCurrentModi(0x1);
        kxOptionsGlobal::clearFileProperties();
        window.reset(w ? w : new kxQvkMainWindow(nullptr, Qt::WindowFlags()));
        kx_neuesProjekt(ProjektIndex::activeIndex());
    }
    ~CaseFixture()
    {
        LockFile::cleanUpLockFile();
        window.reset();
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::clearFileProperties();
    }

    QString path(const QString& name) const { return QDir(folder).filePath(name); }
    Steuer* steuer() const { return GetSteuerPtr(ProjektIndex::activeIndex()); }

    // Puts a value into the case (and so marks it as needing a save).
    void setValue(const QString& record, const QString& variable, const QString& value)
    {
        DatenBase* r = steuer()->GetDB(record, true);
        r->getVar(variable, QString(), true)->setValue(DatenTyp(value));
    }
    QString value(const QString& record, const QString& variable) const
    {
        const DatenBase* r = steuer() ? steuer()->findDB(record) : nullptr;
        const Variable* v = r ? r->getVar(variable) : nullptr;
        return v ? v->value().toQString() : QString();
    }

    // Writes a case file of the current mode holding one value.
    QString writeCaseFile(const QString& name, const QString& vorname)
    {
        const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
        Steuer* s = kx_neuesProjekt(slot);
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->getVar(QStringLiteral("aa1_Vorname"), QString(), true)
            ->setValue(DatenTyp(vorname));
        const QString file = path(name);
        const DB_ERROR r = KLT::global::kx_sichernDB(file, slot);
        DeleteSteuerPtr(true, slot);
        return r == 0 ? file : QString();
    }

    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeBytes(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

using QuonTest::OtherInstance;
