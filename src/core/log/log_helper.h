#pragma once

#include <QString>

#include <functional>

namespace strovane {

enum class LogLevel { debug, info, warning, error };

// The program's one application log: "logs__windows__.txt" in the application-support directory,
// one block per message. Safe to call from any thread; blocks never interleave. Failures of the log
// itself never reach the caller: they give false.
//
// Never pass secrets (keys, tokens, passwords, decrypted values) to it.
class LogHelper {
public:
    static constexpr const char* header = "TQZ Logs:";

    // Formats one block and appends it. A debug block is written only while advanced logging is on.
    static bool writeInLog(const QString& message, LogLevel level = LogLevel::error);
    // An info block, only while advanced logging is on.
    static bool writeAdvanced(const QString& message);

    // Opens the log once (creating it with its header when missing); later calls do nothing.
    static void init();
    static bool createLogFile();
    static QString getFileName() { return QStringLiteral("logs__windows__.txt"); }
    static QString getLogFilePath();
    static bool logFileExist();
    // Closes the file; the next write opens it again.
    static void dispose();

    // Deletes the file and opens a fresh one. Returns false when there was no file to delete;
    // throws std::runtime_error (with the log open again) when the file is there but stays.
    static bool deleteLogFile();
    // A private copy of the log in the temporary folder, for handing to another program; empty
    // when there is no log. The log stays open.
    static QString copyLogForViewing();

    // Where the advanced-logging switch comes from; until start-up sets it, advanced logging is off.
    static void setAdvancedLoggingSource(std::function<bool()> source);
    static bool advancedLoggingEnabled();

    // The block text of one message, as written (without the extra line feed that follows it).
    static QString formatBlock(const QString& message, LogLevel level, const QString& version, const QString& dateTime);
    static QString levelName(LogLevel level);

    // Tests point the log elsewhere; empty restores the application-support directory.
    static void setDirectoryForTesting(const QString& directory);
};

} // namespace strovane
