// Guards: the settings dialog storing anything while a value is refused, or storing where it should not.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "app/dialogs/DataExchange.h"
#include "app/dialogs/DlgPara.h"
#include "app/dialogs/IpAddressEdit.h"
#include "tests/app/dialogs/DialogFixture.h"
#include "widgets/HyperLink.h"

namespace {
using namespace ParaIds;

// Fixture for the settings dialog. ClickOk and ClickCancel press controls 1 and 2 with a real
// mouse click, so each test goes through the buttons' own click handling rather than calling
// accept or reject directly.
class ParaDialog : public DialogTest {
protected:
    static void ClickOk(CDlgPara& d) { QTest::mouseClick(d.Control(1), Qt::LeftButton); }
    static void ClickCancel(CDlgPara& d) { QTest::mouseClick(d.Control(2), Qt::LeftButton); }
};

// One input the dialog must refuse: the edit's id, the text typed into it, and the exact text of
// the single message box that OK must then show.
struct Refusal {
    int id;
    QString text;
    QString message;
};

// Each edit's bounds one step beyond, and texts that are no number at all.
std::vector<Refusal> Refusals()
{
    std::vector<Refusal> r;
    for (const FieldBinding& b : ParaBindings()) {
        const FieldSpec& s = b.spec;
        // Check boxes have no text to refuse, so they add no cases.
        if (s.kind == FieldKind::Check) continue;
        const bool isDouble = s.kind == FieldKind::Double;
        // One step beyond a bound is a tenth for a Double field and one for the integer kinds. For
        // example, a Double field with hi 6553.5 gets the above-bound text 6553.6.
        const double step = isDouble ? 0.1 : 1;
        const QString range = isDouble ? CDataExchange::NumberRange(0, s.lo, s.hi)
                                       : CDataExchange::IntegerRange(0, s.lo, s.hi);
        // The below-bound text of a UInt field is formatted as Int, so a field with lo 0 still
        // gives the text -1.
        const QString below = CDataExchange::Format(s.kind == FieldKind::UInt ? FieldKind::Int : s.kind, s.lo - step);
        const bool negativeUInt = s.kind == FieldKind::UInt && s.lo - step < 0;
        // A negative text in a UInt edit is expected to bring the not-a-positive-integer message,
        // not the range message. With lo 0, the text -1 is paired with NotPositiveInteger.
        r.push_back({s.id, below, negativeUInt ? CDataExchange::NotPositiveInteger(0) : range});
        // Above the upper bound, every numeric kind expects the range message.
        r.push_back({s.id, CDataExchange::Format(s.kind, s.hi + step), range});
        // Text that is not a number at all brings a message chosen by the field's kind: number for
        // Double, positive integer for UInt, integer for Int.
        const QString notIt = isDouble ? CDataExchange::NotNumber(0)
                              : s.kind == FieldKind::UInt ? CDataExchange::NotPositiveInteger(0)
                                                          : CDataExchange::NotInteger(0);
        // Six texts, each expected to be refused by every numeric kind: empty, letters, a comma
        // decimal, a hex prefix, nan, and a value that overflows a double.
        for (const char* bad : {"", "abc", "1,5", "0x10", "nan", "1e999"}) r.push_back({s.id, bad, notIt});
    }
    // These fixed cases pin the literal wording of the Chinese messages, so a change in how a
    // message is built is caught, not just a change in which message is chosen.
    r.push_back({CleanThickness, "-1", QString::fromUtf8("请输入一个正整数。")});
    r.push_back({LineWidth, "2.5", QString::fromUtf8("请输入一个整数。")});
    // 6553.6 is one tenth above the Y output bound. The same case in English is checked in
    // EnglishMessagesFollowTheLanguage.
    r.push_back({OutputPerMeterY, "6553.6", QString::fromUtf8("请输入一个 100 至 6553.5 之间的数字。")});
    r.push_back({OutputPerMeterY, "10000", QString::fromUtf8("请输入一个 100 至 6553.5 之间的数字。")});
    r.push_back({DxfUnit, "0", QString::fromUtf8("请输入一个 1 至 2000 之间的整数。")});
    return r;
}

TEST_F(ParaDialog, EveryBadValueIsRefusedWithItsMessageAndFocusAndNothingChanges)
{
    // Snapshots of the live block and of the settings. Every refused case is compared against
    // them.
    const MachineParams block = Live();
    const SettingsImage settings = SettingsImage::Take();
    const auto cases = Refusals();
    // Each numeric field yields eight cases and five more are added by hand, so more than 180
    // cases needs at least 22 numeric fields (8·22+5 = 181). This guards against the binding list
    // coming back short.
    ASSERT_GT(cases.size(), 180u);
    for (const Refusal& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(c.id).arg(c.text).toStdString());
        // Each case gets a new dialog, so text typed in an earlier case cannot make a later one
        // pass or fail.
        CDlgPara d;
        // The dialog is shown because the focus and selection checks below need a visible window.
        d.show();
        Type(d.Edit(c.id), c.text);
        // Only the messages raised by this OK click are counted.
        shown.clear();
        ClickOk(d);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.message);
        EXPECT_EQ(shown[0].caption, "OrlatCenter");
        // After a refusal, the offending edit has the focus and its whole text is selected, ready
        // to be retyped.
        EXPECT_EQ(d.focusWidget(), d.Edit(c.id));
        EXPECT_EQ(d.Edit(c.id)->selectedText(), d.Edit(c.id)->text());
        EXPECT_TRUE(d.isVisible());
        // A result of 0 means the dialog was neither accepted nor rejected and is still open.
        EXPECT_EQ(d.result(), 0);
        // A refusal stores nothing: the machine block, the settings and the key queue must all
        // match their state before the click.
        EXPECT_TRUE(SameBlock(Live(), block));
        EXPECT_TRUE(SettingsImage::Take() == settings);
        EXPECT_EQ(KeyQueueCount(), 0);
    }
}

TEST_F(ParaDialog, EnglishMessagesFollowTheLanguage)
{
    // Language 1 switches the dialog's messages to English.
    theSettings.Set(Slot::Language, 1);
    CDlgPara d;
    Type(d.Edit(OutputPerMeterY), "6553.6");
    ClickOk(d);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Please enter a number between 100 and 6553.5.");
}

TEST_F(ParaDialog, BoundsAreAcceptedAndConvertedOnTheWayInAndOut)
{
    CDlgPara d;
    EXPECT_EQ(d.Edit(HalfKnifeLengthX)->text(), "0.8");
    EXPECT_EQ(d.Edit(OutputPerMeterX)->text(), "1000");
    EXPECT_EQ(d.Edit(CutSEOft)->text(), "1");
    // CutSEOft goes to the settings, not to the block: 1.5 is stored as 15.
    Type(d.Edit(CutSEOft), "1.5");
    Type(d.Edit(HalfKnifeLengthX), "2.3");
    // Spaces around the number are accepted: " 0.1 " is stored as 1.
    Type(d.Edit(HalfKnifeLengthY), " 0.1 ");
    // 6553.5 is stored as 65535, the largest value the upper bound allows.
    Type(d.Edit(OutputPerMeterY), "6553.5");
    Type(d.Edit(OutputPerMeterX), "100");
    // Whole-millimetre fields drop the fraction rather than round it: 99.9 is stored as 99 and 0.7
    // as 0.
    Type(d.Edit(FullKnifeLength), "99.9");
    Type(d.Edit(MachineLength), "4000");
    Type(d.Edit(StartPoint), "0.7");
    Type(d.Edit(Head2Position), "250");
    Type(d.Edit(FullKnifePressure), "100");
    Type(d.Edit(PreFeed), "600");
    Type(d.Edit(DxfUnit), "1");
    Type(d.Edit(PaperLen), "600");
    Type(d.Edit(LineWidth), "5");
    // Each click toggles a box from its stored state: PlotOnly ends at 1 and AutoDelFinish at 0.
    QTest::mouseClick(d.Check(PlotOnly), Qt::LeftButton);
    QTest::mouseClick(d.Check(AutoDelFinish), Qt::LeftButton);
    ClickOk(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const MachineParams p = Live();
    EXPECT_EQ(theSettings.Get(Slot::CutSEOftHpgl), 15);
    EXPECT_EQ(p.halfKnifeLengthX, 23);
    EXPECT_EQ(p.halfKnifeLengthY, 1);
    EXPECT_EQ(p.outputPerMeterY, 65535);
    EXPECT_EQ(p.outputPerMeterX, 1000);
    EXPECT_EQ(p.fullKnifeLengthMm, 99);
    EXPECT_EQ(p.machineLengthMm, 4000);
    EXPECT_EQ(p.startPointMm, 0);
    EXPECT_EQ(p.head2Position, 250);
    EXPECT_EQ(p.fullKnifePressure, 100);
    EXPECT_EQ(p.preFeedMm, 600);
    EXPECT_EQ(theSettings.Get(Slot::DxfUnit), 1);
    EXPECT_EQ(theSettings.Get(Slot::PaperLenMm), 600);
    EXPECT_EQ(theSettings.Get(Slot::LineWidth), 5);
    EXPECT_EQ(theSettings.Get(Slot::PlotOnly), 1);
    EXPECT_EQ(theSettings.Get(Slot::AutoDelFinish), 0);
    // With the link up, OK queues key 27 for the machine; it is the only entry in the queue.
    EXPECT_EQ(KeyQueuePop(), 27) << "online: the block is queued for the machine";
    EXPECT_TRUE(shown.empty());

    // A new dialog reads the stored values back in their shown form, so the tenths come back with
    // their decimals.
    CDlgPara again;
    EXPECT_EQ(again.Edit(CutSEOft)->text(), "1.5");
    EXPECT_EQ(again.Edit(HalfKnifeLengthX)->text(), "2.3");
    EXPECT_EQ(again.Edit(OutputPerMeterY)->text(), "6553.5");
}

TEST_F(ParaDialog, HeadBoxesFollowTheRuleAndKeepTypedValues)
{
    // headSelect 1 or 2 shows only that head ticked; 0 and 3 both show both heads ticked.
    for (auto [select, h1, h2] : {std::tuple{0, true, true}, {1, true, false}, {2, false, true}, {3, true, true}}) {
        UpdateMachineParams([s = select](MachineParams& p) { p.headSelect = uint8_t(s); });
        CDlgPara d;
        EXPECT_EQ(d.Check(Head1)->isChecked(), h1) << select;
        EXPECT_EQ(d.Check(Head2)->isChecked(), h2) << select;
    }
    UpdateMachineParams([](MachineParams& p) { p.headSelect = 1; });
    CDlgPara d;
    d.show();
    Type(d.Edit(CutSpeed), "4");
    // Turning off the only ticked head turns the other one on, so one head always stays selected.
    QTest::mouseClick(d.Check(Head1), Qt::LeftButton);  // the only head off: head 2 comes on
    EXPECT_FALSE(d.Check(Head1)->isChecked());
    EXPECT_TRUE(d.Check(Head2)->isChecked());
    EXPECT_EQ(d.Edit(CutSpeed)->text(), "4") << "a head click leaves typed values alone";
    QTest::mouseClick(d.Check(Head2), Qt::LeftButton);  // again: head 1 comes back
    EXPECT_TRUE(d.Check(Head1)->isChecked());
    EXPECT_FALSE(d.Check(Head2)->isChecked());
    // Head 1 is the only head on, so this click turns head 2 on in its place. OK then stores
    // headSelect 2.
    QTest::mouseClick(d.Check(Head1), Qt::LeftButton);
    ClickOk(d);
    EXPECT_EQ(Live().headSelect, 2);
    EXPECT_EQ(Live().cutSpeed, 4);
    QTest::mouseClick(d.Check(Head1), Qt::LeftButton);
}

TEST_F(ParaDialog, AddressBothWays)
{
    CDlgPara d;
    const std::array<int, 4> shownOctets = d.Address()->Octets();
    // The default machine address is 192.168.1.215.
    EXPECT_EQ(shownOctets, (std::array<int, 4>{192, 168, 1, 215}));
    EXPECT_EQ(d.Address()->Field(0)->text(), "192");
    Type(d.Address()->Field(0), "10");
    Type(d.Address()->Field(2), "");  // blank counts 0
    Type(d.Address()->Field(3), "7");
    ClickOk(d);
    // The first octet sits in the lowest byte. Tracing 0x0700A80A from the low byte up: 0A is 10,
    // A8 is the untouched 168, 00 is the blank field, and 07 is 7.
    EXPECT_EQ(Live().machineIp, 0x0700A80Au);

    // Typed in one go, dots moving from field to field.
    CDlgPara typed;
    typed.show();
    typed.Address()->Field(0)->setFocus();
    typed.Address()->Field(0)->selectAll();
    // Each '.' moves the focus to the next field, so the whole address can be typed from the first
    // field without clicking.
    for (char c : std::string("10.0.0.9")) QTest::keyClick(typed.focusWidget(), c);
    EXPECT_EQ(typed.Address()->Octets(), (std::array<int, 4>{10, 0, 0, 9}));

    CDlgPara bad;
    // 256 can be typed but is beyond an octet, so it is refused only at OK.
    Type(bad.Address()->Field(1), "256");
    Type(bad.Address()->Field(2), "x");  // not even typed: digits only
    EXPECT_EQ(bad.Address()->Field(2)->text(), "");
    ClickOk(bad);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("请输入一个 0 至 255 之间的整数。"));
    // The focus goes to the field that was refused, and the address stored by the first dialog is
    // left as it was.
    EXPECT_EQ(bad.focusWidget(), bad.Address()->Field(1));
    EXPECT_EQ(Live().machineIp, 0x0700A80Au);
}

TEST_F(ParaDialog, OfflineOpeningDisablesExactlyTheMachineControlsAndStoresTheRest)
{
    // Clearing LinkConnected makes the dialog open as offline.
    LinkConnected = 0;
    const MachineParams block = Live();
    CDlgPara d;
    // These are the 26 controls expected to be off when offline. They must match ParaOfflineIds
    // exactly, with nothing more and nothing less.
    const std::set<int> off{205, 212, 200, 201, 203, 211, 421, 405, 403, 404, 410, 411, 420,
                            409, 412, 413, 415, 416, 417, 407, 408, 400, 401, 462, 406, 419};
    ASSERT_EQ(off.size(), 26u);
    EXPECT_EQ(std::set<int>(ParaOfflineIds().begin(), ParaOfflineIds().end()), off);
    for (int id : off) EXPECT_FALSE(d.Control(id)->isEnabled()) << id;
    for (int id : {SearchOutline, AutoAddToList, AutoStart, AutoRotate, AutoDelFinish, DxfUnit, PaperLen, CutSEOft,
                   Address, DataDir1, DataDir2, Advanced, Screenshot, 1, 2})
        EXPECT_TRUE(d.Control(id)->isEnabled()) << id;

    // Disabled fields are neither checked nor stored, even out of range.
    d.Edit(Head2Position)->setText("9999");
    Type(d.Edit(DxfUnit), "10");
    QTest::mouseClick(d.Check(AutoStart), Qt::LeftButton);
    ClickOk(d);
    // Offline, OK still closes the dialog with a notice. The dialog's own settings are stored, but
    // the machine block is not and nothing is queued.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("脱机状态无法保存参数"));
    EXPECT_EQ(theSettings.Get(Slot::DxfUnit), 10);
    // Clicking AutoStart from its stored 1 leaves it at 0.
    EXPECT_EQ(theSettings.Get(Slot::AutoStart), 0);
    EXPECT_TRUE(SameBlock(Live(), block)) << "the address unchanged, nothing else of the block is stored";
    EXPECT_EQ(KeyQueueCount(), 0);

    theSettings.Set(Slot::Language, 1);
    CDlgPara en;
    Type(en.Address()->Field(3), "9");
    ClickOk(en);
    EXPECT_EQ(shown.back().text, "Offline!");
    EXPECT_EQ(Live().machineIp, 0x0901A8C0u) << "a changed address is stored offline";
}

TEST_F(ParaDialog, FullQueueAppliesNothingAndSaysSo)
{
    // Fills every slot of the key queue; a push that succeeds returns 0.
    for (int i = 0; i < CKeyQueue::kSlots; ++i) ASSERT_EQ(KeyQueuePush(6), 0);
    const MachineParams block = Live();
    const SettingsImage settings = SettingsImage::Take();
    CDlgPara d;
    d.show();
    Type(d.Edit(CutSpeed), "5");
    Type(d.Edit(DxfUnit), "4");
    ClickOk(d);
    ASSERT_EQ(shown.size(), 1u);
    // A full queue brings this one message and applies nothing. The dialog stays open with the
    // typed values.
    EXPECT_EQ(shown[0].text, QString::fromUtf8("控制队列已满，参数未发送，请再按确定"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(SameBlock(Live(), block));
    EXPECT_TRUE(SettingsImage::Take() == settings);
    // Freeing one slot is enough for the same dialog's next OK to be accepted.
    KeyQueuePop();
    ClickOk(d);
    EXPECT_EQ(d.result(), QDialog::Accepted) << "room again: the same OK goes through";
    EXPECT_EQ(Live().cutSpeed, 5);
}

TEST_F(ParaDialog, CancelRestoresTheSavedBlockOnlyWhileConnected)
{
    // Changes the live block behind the dialog's back, so it can be seen whether Cancel puts the
    // saved block back.
    UpdateMachineParams([](MachineParams& p) { p.inkAccelMm = 99; });  // as the advanced dialog would
    {
        LinkConnected = 0;
        CDlgPara d;
        // Offline, Cancel leaves the live block as it is, so the 99 survives.
        ClickCancel(d);
        EXPECT_EQ(Live().inkAccelMm, 99);
    }
    LinkConnected = 1;
    CDlgPara d;
    Type(d.Edit(CutSpeed), "1");
    // Escape rejects the dialog the same way the Cancel button does. While connected, this puts
    // the saved block back, including its inkAccelMm of 60.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(SameBlock(Live(), Saved()));
    EXPECT_EQ(Live().inkAccelMm, 60);
}

// Builds a temporary tree for the data-directory buttons: prog is the program folder, empty and
// full are candidate data folders with full holding one file, and alias is a link to prog.
class DataDirDialog : public ParaDialog {
protected:
    void SetUp() override
    {
        ParaDialog::SetUp();
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path().toStdString();
        std::filesystem::create_directories(root_ + "/prog");
        std::filesystem::create_directories(root_ + "/empty");
        std::filesystem::create_directories(root_ + "/full");
        std::ofstream(root_ + "/full/a.plt") << "IN;";
        std::filesystem::create_directory_symlink(root_ + "/prog", root_ + "/alias");
        savedProgramDir_ = theSettings.Path(Slot::ProgramDir);
        // The program folder is stored with a trailing slash, as the data folders are.
        theSettings.SetPath(Slot::ProgramDir, QString::fromStdString(root_ + "/prog/").toStdU16String());
        // Both data folders start at known paths, so any change the buttons make can be seen.
        theSettings.DataDirMm = u"/old/one/";
        theSettings.DataDirMil = u"/old/two/";
    }
    void TearDown() override
    {
        // theSettings outlives the test, so the program folder has to be put back.
        theSettings.SetPath(Slot::ProgramDir, savedProgramDir_);
        ParaDialog::TearDown();
    }
    QTemporaryDir tmp_;
    std::string root_;
    std::u16string savedProgramDir_;
};

TEST_F(DataDirDialog, ProgramFolderAndRootRefused)
{
    CDlgPara d;
    EXPECT_EQ(d.DirLink(1)->text(), "/old/one/");
    EXPECT_EQ(d.DirLink(1)->TargetUrl(), "/old/one/");
    const QString r = QString::fromStdString(root_);
    // The program folder must be refused however it is spelled, with a trailing "/./" or through a
    // link, and so must the root folder.
    for (const QString& f : {r + "/prog", r + "/prog/./", r + "/alias", QStringLiteral("/")}) {
        shown.clear();
        folder = f;
        QTest::mouseClick(d.Control(DataDir1), Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1u) << f.toStdString();
        // The two buttons are expected to refuse with different texts: "Error" for the first and
        // the Chinese invalid-folder text for the second.
        EXPECT_EQ(shown[0].text, "Error");
        QTest::mouseClick(d.Control(DataDir2), Qt::LeftButton);
        EXPECT_EQ(shown.back().text, QString::fromUtf8("非法的临时文件目录"));
    }
    EXPECT_EQ(theSettings.DataDirMm, u"/old/one/");
    EXPECT_EQ(theSettings.DataDirMil, u"/old/two/");
    // An empty choice stands for a cancelled browser and changes nothing.
    folder.clear();  // browser cancelled
    QTest::mouseClick(d.Control(DataDir1), Qt::LeftButton);
    EXPECT_EQ(theSettings.DataDirMm, u"/old/one/");
}

TEST_F(DataDirDialog, TheOtherDataDirectoryIsRefusedInTheLanguageInUseAndOneInsideEitherTaken)
{
    const QString r = QString::fromStdString(root_);
    std::filesystem::create_directories(root_ + "/empty/inner");
    // same is a link to empty, so choosing it names the first data folder under another path.
    std::filesystem::create_directory_symlink(root_ + "/empty", root_ + "/same");
    CDlgPara d;
    folder = r + "/empty";
    QTest::mouseClick(d.Control(DataDir1), Qt::LeftButton);
    // A chosen folder is stored with a trailing slash added.
    ASSERT_EQ(QString::fromStdU16String(theSettings.DataDirMm), r + "/empty/");
    const struct {
        QString chosen;
        int language;
        const char* says;
    } refused[] = {
        {r + "/empty", 0, "两个数据目录必须是不同的目录："},
        {r + "/same/", 1, "must be two different folders:"},
    };
    // Choosing the first data folder for the second is refused, by its plain path in Chinese and
    // through the link with a trailing slash in English. Each time, the stored folder and the link
    // text stay as they were.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.chosen.toStdString());
        theSettings.Set(Slot::Language, c.language);
        shown.clear();
        folder = c.chosen;
        QTest::mouseClick(d.Control(DataDir2), Qt::LeftButton);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8(c.says))) << shown[0].text.toStdString();
        EXPECT_EQ(theSettings.DataDirMil, u"/old/two/");
        EXPECT_EQ(d.DirLink(2)->text(), "/old/two/");
    }
    // Inside the first, and around it: taken without a word (a scan never
    // enters a sub-folder, so no file is taken twice).
    for (const QString& chosen : {r + "/empty/inner", r}) {
        SCOPED_TRACE(chosen.toStdString());
        shown.clear();
        folder = chosen;
        QTest::mouseClick(d.Control(DataDir2), Qt::LeftButton);
        EXPECT_EQ(QString::fromStdU16String(theSettings.DataDirMil), chosen + "/");
        EXPECT_EQ(d.DirLink(2)->text(), chosen + "/");
        EXPECT_TRUE(shown.empty()) << shown[0].text.toStdString();
    }
    // The first one is checked against the second the same way.
    folder = r + "/full";
    // full holds a file, so choosing it brings a question; answering Ok takes it.
    answers = {QMessageBox::Ok};
    QTest::mouseClick(d.Control(DataDir2), Qt::LeftButton);
    ASSERT_EQ(QString::fromStdU16String(theSettings.DataDirMil), r + "/full/");
    shown.clear();
    folder = r + "/full/";
    // The first button is now refused for the folder the second holds, and the first keeps empty.
    QTest::mouseClick(d.Control(DataDir1), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(QString::fromStdU16String(theSettings.DataDirMm), r + "/empty/");
}

TEST_F(DataDirDialog, NonEmptyAsksAndCancelOfTheDialogKeepsTheChoice)
{
    const QString r = QString::fromStdString(root_);
    CDlgPara d;
    folder = r + "/full";
    // Cancel in the non-empty warning keeps the old folder; Ok on the same choice then takes it.
    answers = {QMessageBox::Cancel};
    QTest::mouseClick(d.Control(DataDir1), Qt::LeftButton);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, QString::fromUtf8("警告！！！"));
    EXPECT_EQ(theSettings.DataDirMm, u"/old/one/");
    answers = {QMessageBox::Ok};
    QTest::mouseClick(d.Control(DataDir1), Qt::LeftButton);
    EXPECT_EQ(QString::fromStdU16String(theSettings.DataDirMm), r + "/full/");
    EXPECT_EQ(d.DirLink(1)->text(), r + "/full/");
    EXPECT_EQ(d.DirLink(1)->TargetUrl(), r + "/full/");

    shown.clear();
    folder = r + "/empty";
    QTest::mouseClick(d.Control(DataDir2), Qt::LeftButton);
    EXPECT_TRUE(shown.empty()) << "an empty folder is taken without asking";
    EXPECT_EQ(QString::fromStdU16String(theSettings.DataDirMil), r + "/empty/");
    // Cancelling the settings dialog does not undo a folder already taken; both choices stay
    // stored.
    ClickCancel(d);
    EXPECT_EQ(QString::fromStdU16String(theSettings.DataDirMil), r + "/empty/");
    EXPECT_EQ(QString::fromStdU16String(theSettings.DataDirMm), r + "/full/");
}
}  // namespace

namespace {
// Every edit at its lowest, then at its highest allowed value, goes through.
TEST_F(ParaDialog, EveryBoundIsAccepted)
{
    // First every edit at its lower bound, then every edit at its upper bound.
    for (bool high : {false, true}) {
        SCOPED_TRACE(high);
        CDlgPara d;
        for (const FieldBinding& b : ParaBindings())
            if (b.spec.kind != FieldKind::Check)
                Type(d.Edit(b.spec.id), CDataExchange::Format(b.spec.kind, high ? b.spec.hi : b.spec.lo));
        ClickOk(d);
        EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0].text.toStdString());
        EXPECT_EQ(d.result(), QDialog::Accepted);
        CDlgPara again;
        for (const FieldBinding& b : ParaBindings()) {
            if (b.spec.kind == FieldKind::Check) continue;
            // A new dialog shows exactly the typed bounds again, so storing and reading back loses
            // nothing at either end.
            EXPECT_EQ(again.Edit(b.spec.id)->text(), CDataExchange::Format(b.spec.kind, high ? b.spec.hi : b.spec.lo))
                << b.spec.id;
        }
        // The accepted OK queued an entry; clearing the queue lets the second round start from an
        // empty queue like the first.
        KeyQueueClear();
    }
}
}  // namespace
