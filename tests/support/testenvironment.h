#pragma once

#include <QString>
#include <QTemporaryDir>

/**
 * Keeps a test away from the user's own files: Qt's standard paths and the platform settings
 * store point into a temporary home for as long as the object lives, and the user.ini beside
 * the test executable is removed at the start and at the end.
 */
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    /** A fresh folder for the test's files, removed at the end. */
    QString dir() const { return home.path(); }
    /** Removes every key of the window-state and update settings stores. */
    static void clearSettings();

private:
    QTemporaryDir home;
};
