#pragma once
// The two folders of the sample letters: where the letters of the case are
// kept and where the user's customised templates are. The program decides
// them (its letter code lives above this layer) and registers how at
// start-up; unset, the letters folder is the client folder and the
// templates' folder the own folder, as given.
#include <QString>

#include <functional>

namespace KLT {

class HelpMBriefe
{
public:
    // clientPath: the client's folder (client-management mode), ownDir: the
    // own templates' folder the options name; either may be empty.
    static void getMusterbriefDirectory(QString& letters, QString& customised, bool forLetter,
                                        const QString& clientPath, const QString& ownDir);

    using Resolver = std::function<void(QString& letters, QString& customised, bool forLetter,
                                        const QString& clientPath, const QString& ownDir)>;
    static void setResolver(Resolver resolver);
};

} // namespace KLT
