// A routed command id that drifted from the command table, or a File command
// routed to the wrong handler.
#include <QAction>

#include "app/commands/CommandTable.h"
#include "app/commands/FrameCommands.h"
#include "tests/app/frame/FrameFixture.h"

using namespace appfix;
using namespace framecmd;

namespace {

// The stubs record each question as kind, title and filters, and answer empty or false, so every
// command stops after its first question.
class FrameRouting : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        frame->askOpenFile = [this](const QString& title, const QString& filters) {
            asked << QStringLiteral("open ") + title + QStringLiteral(" ") + filters;
            return QString();
        };
        frame->askSaveFile = [this](const QString& title, const QString& filters) {
            asked << QStringLiteral("save ") + title + QStringLiteral(" ") + filters;
            return QString();
        };
        frame->askQuestion = [this](const QString&, const QString& text) {
            asked << QStringLiteral("question ") + text;
            return false;
        };
    }
    QStringList asked;
};

}  // namespace

TEST_F(FrameRouting, EveryFileCommandIsTheTablesAndReachesItsHandler)
{
    // The test-file commands ask nothing over an empty list.
    list.Add(Job(JobState::Manual));  // the test files ask only over a list
    struct Case {
        uint16_t id;
        const char* asks;  // how the first question starts
    };
    // Two spaces after open or save mean an empty title; kTestFileFirst + 2 tests an id inside the
    // range.
    const Case cases[] = {
        {kAddPrintFile, "open Add File All file"},
        {kOpenTaskFile, "open  "},
        {kSaveTaskFile, "save  "},
        {kExportListAsPlt, "save  All file"},
        {kTestFileFirst, "question Opening a test file"},
        {kTestFileFirst + 2, "question Opening a test file"},
        {kTestFileLast, "question Opening a test file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Every routed id must also be in the command table.
        EXPECT_NE(commandtable::FindCommand(commandtable::MainMenu(), c.id), nullptr);
        QAction* a = frame->Action(c.id);
        ASSERT_NE(a, nullptr);
        asked.clear();
        a->trigger();
        // Exactly one question means the handler stopped at the refused answer.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].startsWith(QLatin1String(c.asks))) << asked[0].toStdString();
    }
    // The task-file dialogs offer task files only.
    frame->Action(kOpenTaskFile)->trigger();
    // The filter list must end with the task-file pattern.
    EXPECT_TRUE(asked.last().endsWith(QStringLiteral("(*.orlattask)")));
    // Since every question was refused, the single job is still there.
    EXPECT_EQ(doc.m_pages.size(), 1u);
}

TEST_F(FrameRouting, WindowWideKeysAreTheTablesZoomAndOpen)
{
    // Only zoom in, zoom out and open task file may carry a shortcut; any other command's action
    // must have none.
    for (const AcceleratorEntry& k : commandtable::Accelerators()) {
        const QAction* a = frame->Action(k.command);
        const bool windowWide = k.command == kZoomIn || k.command == kZoomOut || k.command == kOpenTaskFile;
        SCOPED_TRACE(k.key);
        if (!windowWide) {
            EXPECT_TRUE(a == nullptr || a->shortcut().isEmpty());
            continue;
        }
        ASSERT_NE(a, nullptr);
        // The shortcut must equal the table's key text, parsed as a key sequence, and work across
        // the whole window.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(k.key)));
        EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut);
    }
}
