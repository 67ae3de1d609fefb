#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/**
 * A copy of the real program in a temporary folder of its own, for tests that run it the way
 * a script does: in a folder per test row, with no display, no platform and a home of its own.
 * The copy keeps its user.ini beside itself, apart from every other test's.
 */
class ProgramSandbox
{
public:
    /** Copies \a builtProgram to bin/pagivo in the sandbox; false when that fails. */
    bool install(const QString &builtProgram);

    QString program() const { return copy; }
    QString path() const { return root.path(); }
    /** \a name inside the sandbox. */
    QString filePath(const QString &name) const { return root.filePath(name); }

    /**
     * Makes the folder of the current test row, rows/FUNCTION-TAG, with an empty out/ folder
     * and a copy of everything in \a contents, names Qt cannot spell included. Returns the
     * row's folder, or an empty string when it could not be made.
     */
    QString makeRowFolder(const QString &contents) const;

    /**
     * The system's environment without a display, a platform or a session folder, with
     * HOME and XDG_CONFIG_HOME inside the sandbox.
     */
    QProcessEnvironment environment() const;

    /** "name:pages" for every file in \a folder, by name, hidden ones included. */
    static QStringList pdfsIn(const QString &folder);

private:
    QTemporaryDir root;
    QString copy;
};
