/*
 * Turns the program's arguments into StartOptions and answers what needs no window.
 * ParseStartOptions reads the options and sorts the file arguments into plot files and at most one
 * task file. AnswerWithoutWindow then prints an error, the usage or the version with an exit code,
 * or gives -1 when none applies. NamedFiles makes the names absolute, and ArgumentsOf, NameBytes
 * and DisplayName convert between the system's bytes and QString.
 */
#include "app/shell/StartOptions.h"

#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include "model/Text.h"

#ifndef ORLAT_VERSION
#define ORLAT_VERSION "0"
#endif

// Returns at the first problem with error set; fields read before it keep their values.
StartOptions ParseStartOptions(const QStringList& args)
{
    StartOptions o;
    QCommandLineParser parser;
    // One dash or two, as the options were always written.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption programDir(QStringLiteral("program-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption machinePort(QStringLiteral("machine-port"), QString(), QStringLiteral("N"));
    parser.addOptions({help, version, programDir, machinePort});
    parser.addPositionalArgument(QStringLiteral("FILE"), QString());

    // The parser skips the first entry, the program's name.
    if (!parser.parse(QStringList{QStringLiteral("OrlatCenter")} + args)) {
        o.error = parser.errorText();
        return o;
    }
    o.help = parser.isSet(help);
    o.version = parser.isSet(version);
    if (parser.isSet(programDir)) {
        o.programDir = parser.value(programDir);
        if (o.programDir.isEmpty()) {
            o.error = QStringLiteral("--program-dir needs a folder");
            return o;
        }
    }
    if (parser.isSet(machinePort)) {
        bool ok = false;
        const int port = parser.value(machinePort).toInt(&ok);
        // toInt fails on text such as "abc"; "0" and "70000" parse but fall outside the range.
        if (!ok || port < 1 || port > 65535) {
            o.error = QStringLiteral("--machine-port needs a port number from 1 to 65535");
            return o;
        }
        o.machinePort = port;
    }
    // Sorting is by suffix alone. For example, "a.plt b.orlattask c.dxf" gives taskFile
    // b.orlattask and plotFiles a.plt and c.dxf; a second name that is not a plot file is an
    // error.
    for (const QString& file : parser.positionalArguments()) {
        if (IsPlotFileName(file)) {
            o.plotFiles << file;
        } else if (o.taskFile.isEmpty()) {
            o.taskFile = file;
        } else {
            o.error = QStringLiteral("only one task file can be opened");
            return o;
        }
    }
    return o;
}

QString StartUsage()
{
    return QStringLiteral(
        "usage: OrlatCenter [--program-dir DIR] [--machine-port N] [FILE]...\n"
        "\n"
        "  FILE                a task file (.orlattask) opened into the job list and\n"
        "                      HP-GL (.plt) and DXF (.dxf) files added to it, by the\n"
        "                      instance already running on the program folder if any\n"
        "  --program-dir DIR   keep the settings, job list and data folders in DIR\n"
        "  --machine-port N    the machine's TCP port (5188 by default)\n"
        "  -h, --help          print this text and exit\n"
        "  -v, --version       print the version and exit\n");
}

QString StartVersion() { return QStringLiteral("OrlatCenter " ORLAT_VERSION "\n"); }

QString AbsoluteName(const QString& name)
{
    // An absolute name is only cleaned, so "/a/./b/../c" becomes "/a/c".
    if (name.startsWith(QLatin1Char('/'))) return QDir::cleanPath(name);
    // The working folder as the system names it: QDir::currentPath() would
    // lose bytes that are no UTF-8.
    std::string cwd(4096, '\0');
    // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles from 4096
    // bytes; once it has passed 1 MiB, or on any other error, the name is returned still relative.
    while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
        if (errno != ERANGE || cwd.size() > (1u << 20)) return name;
        cwd.resize(cwd.size() * 2);
    }
    // getcwd ends the string inside the buffer; the size is cut to that end.
    cwd.resize(std::strlen(cwd.c_str()));
    return QDir::cleanPath(QString::fromStdU16String(FromFileName(cwd)) + QLatin1Char('/') + name);
}

QStringList NamedFiles(const StartOptions& options)
{
    QStringList files;
    if (!options.taskFile.isEmpty()) files << AbsoluteName(options.taskFile);
    for (const QString& f : options.plotFiles) files << AbsoluteName(f);
    return files;
}

QByteArray NameBytes(const QString& name) { return QByteArray::fromStdString(ToUtf8(name.toStdU16String())); }

QString DisplayName(const QByteArray& bytes)
{
    const std::string b = bytes.toStdString();
    // UTF-8 where it is; else the locale's encoding where it reads (a GBK
    // desktop); else with a mark for each byte that does not.
    const std::u16string utf8 = FromFileName(b);
    bool clean = true;
    // A character in U+DC80–U+DCFF is the mark of a byte that did not decode as UTF-8.
    for (char16_t c : utf8) clean = clean && !(c >= 0xDC80 && c <= 0xDCFF);
    if (clean) return QString::fromStdU16String(utf8);
    const char* codeset = ::nl_langinfo(CODESET);
    // With a UTF-8 locale there is nothing else to try, since the UTF-8 reading has already
    // failed.
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") != 0) {
        iconv_t cd = ::iconv_open("UTF-8", codeset);
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            // Four output bytes for each input byte, plus a few spare; a conversion that fails or
            // leaves input unread falls through to the last resort.
            std::string out(b.size() * 4 + 4, '\0');
            char* in = const_cast<char*>(b.data());
            size_t inLeft = b.size();
            char* o = out.data();
            size_t outLeft = out.size();
            const size_t r = ::iconv(cd, &in, &inLeft, &o, &outLeft);
            ::iconv_close(cd);
            if (r != static_cast<size_t>(-1) && inLeft == 0) {
                out.resize(out.size() - outLeft);
                return QString::fromUtf8(out.data(), qsizetype(out.size()));
            }
        }
    }
    // QString::fromUtf8 puts a replacement character for each sequence that does not decode.
    return QString::fromUtf8(bytes);
}

bool IsPlotFileName(const QString& path)
{
    // The match ignores case, so "DRAW.PLT" counts; ".hpgl" is taken although the usage text does
    // not list it.
    for (const char* suffix : {".plt", ".hpgl", ".dxf"})
        if (path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) return true;
    return false;
}

int AnswerWithoutWindow(const StartOptions& options)
{
    // An error comes before help and version: the usage goes to stderr with exit code 2, while
    // help and version print to stdout and return 0.
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "OrlatCenter: %s\n", qPrintable(options.error));
        std::fputs(qPrintable(StartUsage()), stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(StartUsage()), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(qPrintable(StartVersion()), stdout);
        return 0;
    }
    return -1;
}

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList args;
    // Starts at 1 to skip the program's name; ParseStartOptions puts its own name in front.
    for (int i = 1; i < argc; ++i) args << QString::fromStdU16String(FromFileName(argv[i]));
    return args;
}

QString NoDisplayText()
{
    // Any one of the three variables being set returns an empty text, which means there is nothing
    // to say.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return {};
    return QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it in a desktop session");
}
