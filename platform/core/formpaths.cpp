#include "formpaths.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>

#include <QHash>
#include <QVector>

#include <algorithm>

namespace {
QHash<int, QString>& formPathTable()
{
    static QHash<int, QString> table;
    return table;
}
} // namespace

void kxFormPaths::registerForm(int formNr, const QString& path)
{
    formPathTable().insert(formNr, path);
}

QString kxFormPaths::pathFor(const Identifikator& id)
{
    if (!id.getName().isEmpty())
        return id.getName();
    return formPathTable().value(id.getFormNr());
}

QList<DatenBase*> kxFormPaths::recordsOf(DatenBase* root, const QString& path)
{
    QList<DatenBase*> out;
    if (!root || path.isEmpty())
        return out;
    if (DatenBase* exact = root->GetDB(path)) {
        out << exact;
        return out;
    }
    QVector<DataPathSegment> segs;
    if (!DataPath::parse(path, &segs) || segs.isEmpty() || segs.last().nummer >= 0)
        return out;
    const DataPathSegment last = segs.takeLast();
    DatenBase* parent = segs.isEmpty() ? root : root->GetDB(DataPath::join(segs));
    if (!parent)
        return out;
    for (DatenBase* child : parent->GetChildlist()) {
        DataPathSegment key = child->key();
        key.nummer = -1;
        if (key == last)
            out << child;
    }
    return out;
}

void kxFormPaths::reset()
{
    formPathTable().clear();
}

QList<DatenBase*> kxFormPaths::instancesOf(DatenBase* root, const QString& path, kxRepeat repeat)
{
    QList<DatenBase*> out;
    if (!root || path.isEmpty())
        return out;
    if (repeat == kxRepeat::None) {
        if (DatenBase* exact = root->GetDB(path))
            out << exact;
        return out;
    }
    QVector<DataPathSegment> segs;
    if (!DataPath::parse(path, &segs) || segs.isEmpty())
        return out;
    const DataPathSegment last = segs.takeLast();
    DatenBase* parent = segs.isEmpty() ? root : root->GetDB(DataPath::join(segs));
    if (!parent)
        return out;
    for (DatenBase* child : parent->GetChildlist()) {
        DataPathSegment key = child->key();
        if (repeat == kxRepeat::Instance)
            key.nummer = last.nummer;
        else
            key.index = last.index;
        if (key == last)
            out << child;
    }
    return out;
}

QString kxFormPaths::nextInstancePath(DatenBase* root, const QString& path, kxRepeat repeat)
{
    QVector<DataPathSegment> segs;
    if (!DataPath::parse(path, &segs) || segs.isEmpty())
        return QString();
    int next = repeat == kxRepeat::Instance ? 1 : 0;
    bool any = false;
    for (const DatenBase* record : instancesOf(root, path, repeat)) {
        const int n = repeat == kxRepeat::Instance ? record->key().nummer : record->key().index;
        next = std::max(next, n + 1);
        any = true;
    }
    if (repeat == kxRepeat::Index && !any)
        next = 0;
    if (repeat == kxRepeat::Instance)
        segs.last().nummer = next;
    else if (repeat == kxRepeat::Index)
        segs.last().index = next;
    return DataPath::join(segs);
}
