#pragma once
// The command line: OrlatCenter [--program-dir DIR] [--machine-port N] [FILE]...,
// read before the application object exists, so --help, --version and a
// refused line need no display.
#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

struct StartOptions {
    QString programDir;              // empty: the executable's folder
    std::optional<int> machinePort;  // the machine's TCP port
    QString taskFile;                // at most one, opened into the job list at start
    QStringList plotFiles;           // markers added to the job list, in the order named
    bool help = false;
    bool version = false;
    QString error;                   // set when the line is not understood
};

// args without the program name. A file manager passes every file of a
// multi-select: markers in any number, one task file.
StartOptions ParseStartOptions(const QStringList& args);

// The files named, as absolute paths: the task file first (it replaces the
// list, so it must not replace the markers), then the markers.
QStringList NamedFiles(const StartOptions& options);
// name against the working folder, "." and ".." taken out, its bytes kept.
QString AbsoluteName(const QString& name);

// File names are carried as FromFileName reads the system's bytes (each
// byte that is no UTF-8 kept as a mark of its own): these are the bytes.
QByteArray NameBytes(const QString& name);
// A name's bytes for people: UTF-8, or the locale's encoding, or with a
// replacement for each byte that reads as neither.
QString DisplayName(const QByteArray& bytes);
QString StartUsage();
// "OrlatCenter 2.10.11" and a newline.
QString StartVersion();

// An HP-GL or DXF marker by its name (.plt, .hpgl, .dxf in any case), as
// the desktop hands such files to the program; any other name is a task file.
bool IsPlotFileName(const QString& path);

// What the program does before any window: prints the help, the version or
// the reason a line is refused. The exit code (0 or 2), or -1 to go on.
int AnswerWithoutWindow(const StartOptions& options);

// argv without the program name, each argument as FromFileName reads its
// bytes (a file name in GBK stays the name it is); usable before the
// application object.
QStringList ArgumentsOf(int argc, char** argv);

// Why the program cannot show a window here (no display at all), or empty.
QString NoDisplayText();
