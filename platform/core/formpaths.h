#pragma once
// The data paths of the form pages: the path a page (Identifikator) names, by
// its own name or its form number's registered path, and the records of a
// path in a case; the printed page of a print.
#include <platform/core/identifikator.h>
#include <platform/core/kxformfield.h>

#include <QList>
#include <QString>

class DatenBase;

// A printed page: the form page and its title.
class DruckSeite
{
public:
    DruckSeite() = default;
    explicit DruckSeite(const Identifikator& id) : m_id(id) {}
    const Identifikator& id() const { return m_id; }

private:
    Identifikator m_id;
};

// The data path of a form number; forms register theirs.
namespace kxFormPaths {
void registerForm(int formNr, const QString& path);
// The page's name when it has one, else the registered path of its form number
// (empty when none is registered).
QString pathFor(const Identifikator& id);
// The records of a path in the case: the record itself, or, when the last
// segment names no instance, every instance of a repeated record (a child's
// record carries its number, "Ki0001_{1}").
QList<class DatenBase*> recordsOf(class DatenBase* root, const QString& path);
// The instances of a repeated record kind (`path` without instance or
// index) in their order; for an indexed kind the plain record is the first.
QList<class DatenBase*> instancesOf(class DatenBase* root, const QString& path, kxRepeat repeat);
// The path of the next instance of a repeated kind ("Ki0001_{3}", "Sts0003_[2]").
QString nextInstancePath(class DatenBase* root, const QString& path, kxRepeat repeat);
void reset();
} // namespace kxFormPaths
