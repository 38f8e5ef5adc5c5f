// The document window's key equivalents, asked before the main menu's, and
// the rules that enable the menu items aimed at the window, by tag.

#include "WindowCommandsTestSupport.h"

#include "platform/KeyCodes.h"
#include "platform/UserDefaults.h"
#include "window/ZVViewInterfaceController.h"

#include <QKeyEvent>

namespace DocumentWindowKeysTest {

namespace {

using windowcommandstest::WindowCommandsFixture;
namespace MacKey = platform::MacKey;

// Counts cancels in an int the test owns. The test hands the object itself to the controller as a
// unique_ptr, so the reference is the only way it can still read the count.
class StandInTransform : public ZVWindowTransformController {
public:
    explicit StandInTransform(int& cancels) : m_cancels(cancels) {}
    // Stays true after a cancel too: the object counts the request and never ends itself.
    bool transformIsActive() const override { return true; }
    void cancelAction() override { ++m_cancels; }

private:
    int& m_cancels;
};

// Holds the canvas for an operation that disables the editing items.
class EditingBlocker : public ZVViewInterfaceProtocol {
public:
    // Refuses with no condition, so the refusal lasts as long as this sits in the window's
    // delegate chain. The tests add it under a name and take it out again by that name.
    bool shouldDisableEditingMenuItems() override { return true; }
};

class DocumentWindowKeys : public WindowCommandsFixture {
protected:
    void SetUp() override
    {
        WindowCommandsFixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it is asked for here
        // before a window is opened. The test bodies do not run after a skip.
        if (IsSkipped())
            return;
        controller = &openPicture(40, 30);
    }

    // A key press as X delivers it: the position's scan code, the Qt key and
    // the text, handed to the shell service the application asks.
    bool press(quint16 macKey, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {},
               bool autoRepeat = false)
    {
        // A Mac key with no X keycode becomes scan code 0 rather than stopping the test.
        const quint32 scanCode = platform::KeyCodes::x11KeycodeFromMac(macKey).value_or(0);
        // The two zeros are the native virtual key and the native modifiers. The key is described
        // by its scan code, its Qt key and the Qt modifiers alone.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text, autoRepeat);
        // True means that the window took the key, false that it goes on to whoever is asked next.
        return shellWindows.performKeyEquivalent(controller->view(), event);
    }
    void selectSome()
    {
        // The rectangle lies well inside the 40 by 30 picture that SetUp opens.
        selection().selectRect({4, 4, 10, 8}, IMSelectionServices::kModeNew);
        // Closes the selection's own undo step, so that the command a test sends next is
        // registered as a separate one.
        endTurn();
    }
    // Asks the controller directly. The fixture's enabled() takes the longer way, through the main
    // menu's item.
    bool validate(int tag, int parentTag = 0) const { return controller->validateMenuItem(tag, parentTag); }

    ZVDrawWindowController* controller = nullptr;
};

// In these presses Qt's ControlModifier is the Command key and MetaModifier is the Control key.
// The same key is sent before and after the transform is set, so the transform alone makes the
// difference.
TEST_F(DocumentWindowKeys, CommandPeriodCancelsARunningTransformAndOtherwiseGoesOn)
{
    EXPECT_FALSE(press(MacKey::Period, Qt::Key_Period, Qt::ControlModifier, QStringLiteral(".")));
    int cancels = 0;
    controller->setTransformController(std::make_unique<StandInTransform>(cancels));
    EXPECT_TRUE(controller->transformIsActive());
    EXPECT_TRUE(press(MacKey::Period, Qt::Key_Period, Qt::ControlModifier, QStringLiteral(".")));
    // Exactly one cancel for one press, which also shows that the refused press before the
    // transform was set left nothing behind.
    EXPECT_EQ(cancels, 1);
    // Command alone: with Shift the key goes on.
    EXPECT_FALSE(press(MacKey::Period, Qt::Key_Greater, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral(">")));
    EXPECT_EQ(cancels, 1);
}

TEST_F(DocumentWindowKeys, ForwardDeleteClearsOnTheFirstKeyDownOnly)
{
    EXPECT_FALSE(press(MacKey::ForwardDelete, Qt::Key_Delete, Qt::NoModifier)) << "no selection";
    selectSome();
    const IMBitmapLayer::Pointer layer = background();
    EXPECT_TRUE(press(MacKey::ForwardDelete, Qt::Key_Delete, Qt::NoModifier));
    // The undo step has to be closed before its name is read.
    endTurn();
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Clear"));
    // Held down: the repeats go on to the canvas and clear nothing more.
    undo().undo();
    // Clear must be gone from the top of the undo stack first. Otherwise the last check could not
    // tell a new Clear from the old one, so the test stops here if it is still there.
    ASSERT_NE(undo().undoActionName(), QStringLiteral("Clear"));
    for (int repeat = 0; repeat < 3; ++repeat)
        EXPECT_FALSE(press(MacKey::ForwardDelete, Qt::Key_Delete, Qt::NoModifier, {}, true));
    // Closes whatever the repeats might have registered, so that an unwanted Clear would show by
    // name in the next line.
    endTurn();
    EXPECT_NE(undo().undoActionName(), QStringLiteral("Clear"));
}

// Delete with a selection: Shift opens the Fill sheet, Option fills with the
// foreground colour and Command with the background colour, Shift added
// preserving transparency; Control and Delete alone are not taken.
TEST_F(DocumentWindowKeys, DeleteWithASelectionFillsByItsModifiers)
{
    const ZVShellColors& colors = ZVShellService<ZVShellColors>::shared();
    // Each row gives the modifiers, whether the key is taken, the calls the tool must get in this
    // order, and the colour and transparency setting of the request. The last two count only in
    // rows that end in fillOkAction.
    const struct {
        const char* what;
        Qt::KeyboardModifiers modifiers;
        bool taken;
        std::vector<QString> calls;
        bool background;
        bool preserve;
    } cases[] = {
        {"Shift", Qt::ShiftModifier, true, {QStringLiteral("showFillPanel")}, false, false},
        {"Option", Qt::AltModifier, true, {QStringLiteral("generateMask"), QStringLiteral("fillOkAction")}, false, false},
        {"Command", Qt::ControlModifier, true, {QStringLiteral("generateMask"), QStringLiteral("fillOkAction")}, true, false},
        {"Shift-Option", Qt::AltModifier | Qt::ShiftModifier, true,
         {QStringLiteral("generateMask"), QStringLiteral("fillOkAction")}, false, true},
        {"Shift-Command", Qt::ControlModifier | Qt::ShiftModifier, true,
         {QStringLiteral("generateMask"), QStringLiteral("fillOkAction")}, true, true},
        {"Control", Qt::MetaModifier, false, {}, false, false},
        {"Command-Option", Qt::ControlModifier | Qt::AltModifier, false, {}, false, false},
        {"none", Qt::NoModifier, false, {}, false, false},
    };
    EXPECT_FALSE(press(MacKey::Delete, Qt::Key_Backspace, Qt::AltModifier)) << "no selection";
    // One selection serves every row, because the recorder paints nothing and only notes what it
    // was asked.
    selectSome();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder belongs to the fixture and keeps adding to its lists, so both are emptied
        // for each row.
        fill.calls.clear();
        fill.requests.clear();
        EXPECT_EQ(press(MacKey::Delete, Qt::Key_Backspace, c.modifiers), c.taken);
        // Compares the order as well as the calls: the mask has to be generated before the fill is
        // requested.
        EXPECT_EQ(fill.calls, c.calls);
        // The Shift row only opens the panel and the refused rows call nothing, so there is no
        // request to look into.
        if (fill.requests.empty())
            continue;
        const QVariantMap& request = fill.requests.front();
        // The stored type is checked by itself, since toFloat would also convert an int or a
        // double and hide the difference.
        EXPECT_EQ(request.value(QStringLiteral("opacity")).metaType(), QMetaType::fromType<float>());
        EXPECT_EQ(request.value(QStringLiteral("opacity")).toFloat(), 100.0f);
        EXPECT_EQ(request.value(QStringLiteral("compositeOp")).toInt(), 39);
        EXPECT_EQ(request.value(QStringLiteral("preserveTransparency")).toBool(), c.preserve);
        const auto color = request.value(QStringLiteral("color")).value<ZVColor::Pointer>();
        // A variant holding some other type gives a null pointer here, so this stops the test
        // before the colour is read.
        ASSERT_TRUE(color);
        const ZVColor::Pointer expected = c.background ? colors.backgroundColor() : colors.foregroundColor();
        EXPECT_EQ(color->red(), expected->red());
    }
    // Without a bitmap layer to fill the key goes on.
    const auto folder = group(QStringLiteral("folder"), {});
    root().insertSublayer(folder, 0);
    // The folder was put straight into the layer tree, so the palette reloads before it is asked
    // to select it.
    palette->loadLayers();
    palette->selectLayers({folder});
    fill.calls.clear();
    // The selection made above is still there; what is missing now is a bitmap layer among the
    // selected ones.
    EXPECT_FALSE(press(MacKey::Delete, Qt::Key_Backspace, Qt::AltModifier));
    EXPECT_TRUE(fill.calls.empty());
}

TEST_F(DocumentWindowKeys, ControlOptionCommandKeysOpenPalettesAndSwitchThePaletteHidingPreference)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    const QString key = QStringLiteral("preferences_general_paletteHide");
    // Starts from a known value. The presses then take it from 1 to 0, leave it at 0 when Shift is
    // refused, and bring it back to 1.
    defaults.setInteger(1, key);
    const Qt::KeyboardModifiers all = Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier;
    EXPECT_TRUE(press(MacKey::P, Qt::Key_P, all));
    EXPECT_EQ(defaults.integerForKey(key), 0);
    // Shift may be down, but then the key is "P", which is none of the table's.
    EXPECT_FALSE(press(MacKey::P, Qt::Key_P, all | Qt::ShiftModifier));
    EXPECT_EQ(defaults.integerForKey(key), 0);
    EXPECT_TRUE(press(MacKey::P, Qt::Key_P, all));
    EXPECT_EQ(defaults.integerForKey(key), 1);
    // Only checks that the keys are taken. Which filter action X and N lead to is the next test's
    // matter.
    for (const auto& [macKey, qtKey] : {std::pair{MacKey::X, Qt::Key_X}, {MacKey::N, Qt::Key_N}, {MacKey::T, Qt::Key_T}})
        EXPECT_TRUE(press(macKey, qtKey, all)) << macKey;
    EXPECT_FALSE(press(MacKey::Q, Qt::Key_Q, all));
    EXPECT_FALSE(press(MacKey::X, Qt::Key_X, Qt::AltModifier | Qt::ControlModifier)) << "Control missing";
}

// The filters controller hears the action of each letter, by key position.
TEST_F(DocumentWindowKeys, ControlOptionCommandLettersReachTheFiltersActions)
{
    class RecordingFilters : public ZVShellFilters {
    public:
        void perform(const QString& action) override { actions << action; }
        QStringList actions;
    } filters;
    // The service is given the address of a local object, so it must be uninstalled before the
    // test ends.
    ZVShellService<ZVShellFilters>::install(&filters);
    const Qt::KeyboardModifiers all = Qt::MetaModifier | Qt::AltModifier | Qt::ControlModifier;
    const struct {
        quint16 macKey;
        Qt::Key key;
        const char* action;
    } letters[] = {
        {MacKey::X, Qt::Key_X, "image_newReplaceColor:"},  {MacKey::C, Qt::Key_C, "image_newColorize:"},
        {MacKey::Y, Qt::Key_Y, "image_newHueAndSaturation:"}, {MacKey::S, Qt::Key_S, "image_selectColor:"},
        {MacKey::R, Qt::Key_R, "filter_stylize_reflection:"}, {MacKey::H, Qt::Key_H, "image_ShadowHighlights:"},
        {MacKey::N, Qt::Key_N, "filter_generator_noise:"},
    };
    // The text is the letter's place in the alphabet as a character code: for X, 88 - 65 + 1 = 24.
    // No printable letter reaches the window, only the scan code and the Qt key name it.
    for (const auto& letter : letters) {
        filters.actions.clear();
        // X hands over the control character as the text; the key position decides.
        EXPECT_TRUE(press(letter.macKey, letter.key, all, QString(QChar(letter.key - Qt::Key_A + 1))));
        // One action and no more, as the list was emptied before the press.
        EXPECT_EQ(filters.actions, QStringList{letter.action});
    }
    // Without Control the letters are no filter's.
    filters.actions.clear();
    // The result is left unchecked, since another part of the window may take the key. Only what
    // the filters heard matters.
    press(MacKey::X, Qt::Key_X, Qt::AltModifier | Qt::ControlModifier, "x");
    EXPECT_TRUE(filters.actions.isEmpty());
    // The checks above do not leave the test when they fail, so this line is reached in any case.
    ZVShellService<ZVShellFilters>::install(nullptr);
}

TEST_F(DocumentWindowKeys, CommandEqualsAndMinusZoomTheCanvas)
{
    ZVView& view = *controller->view();
    // A fixed start lets the first check compare with 1. The second compares with the zoom just
    // reached, so the test does not depend on the size of a zoom step.
    view.setZoom(1);
    EXPECT_TRUE(press(MacKey::Equal, Qt::Key_Equal, Qt::ControlModifier, QStringLiteral("=")));
    EXPECT_GT(view.zoom(), 1.0f);
    const float zoomedIn = view.zoom();
    EXPECT_TRUE(press(MacKey::Minus, Qt::Key_Minus, Qt::ControlModifier, QStringLiteral("-")));
    EXPECT_LT(view.zoom(), zoomedIn);
    EXPECT_FALSE(press(MacKey::Equal, Qt::Key_Equal, Qt::ControlModifier | Qt::AltModifier));
}

TEST_F(DocumentWindowKeys, CommandJAndShiftCommandJMakeLayersUnlessEditingItemsAreOff)
{
    selectSome();
    EXPECT_TRUE(press(MacKey::J, Qt::Key_J, Qt::ControlModifier));
    endTurn();
    // The new layer goes to the front of the list, above the background it was copied from.
    EXPECT_EQ(root().sublayers().front()->name(), QStringLiteral("Layer via Copy"));
    EXPECT_EQ(tips.messages.back(), QStringLiteral("Layer via Copy"));
    // Goes back to the picture's own layer, so that the cut is taken from it and not from the copy
    // just made.
    palette->selectLayers({background()});
    selectSome();
    EXPECT_TRUE(press(MacKey::J, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier));
    endTurn();
    // The cut layer lands directly above the background and below the earlier copy, which gives
    // Layer via Copy at 0, Layer via Cut at 1 and the background at 2.
    EXPECT_EQ(root().sublayers()[1]->name(), QStringLiteral("Layer via Cut"));
    EXPECT_EQ(tips.messages.back(), QStringLiteral("Layer via Cut"));
    // A refusal beeps, shows no tip and still takes the key.
    tips.messages.clear();
    // All three layers at once are what gets the command refused.
    palette->selectLayers(model().layersList());
    const int before = beeps();
    EXPECT_TRUE(press(MacKey::J, Qt::Key_J, Qt::ControlModifier));
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_TRUE(tips.messages.empty());

    palette->selectLayers({background()});
    selectSome();
    // Counted after the successful commands, so the four refused presses below must leave this
    // number as it is.
    const std::size_t layers = root().sublayers().size();
    const auto blocker = std::make_shared<EditingBlocker>();
    ZVViewInterfaceController& chain = *controller->viewInterfaceController();
    chain.addDelegate(blocker, 5000, QStringLiteral("BLOCKER"));
    EXPECT_FALSE(press(MacKey::J, Qt::Key_J, Qt::ControlModifier));
    EXPECT_FALSE(press(MacKey::J, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier));
    // The blocker goes before the export flag is set, so that each of the two reasons is seen to
    // refuse the keys by itself.
    chain.removeDelegateWithName(QStringLiteral("BLOCKER"));
    controller->view()->setIsSaveForWebInProgress(true);
    EXPECT_FALSE(press(MacKey::J, Qt::Key_J, Qt::ControlModifier));
    EXPECT_FALSE(press(MacKey::J, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier));
    controller->view()->setIsSaveForWebInProgress(false);
    EXPECT_EQ(root().sublayers().size(), layers);
}

// The key reaches the window before the main menu: Command-J is Layer via
// Copy in a document window, not the menu's Duplicate Layer.
TEST_F(DocumentWindowKeys, TheApplicationAsksTheKeyDocumentWindowBeforeTheMainMenu)
{
    selectSome();
    // Exactly one more layer is expected. If the menu's command ran as well as the window's, there
    // would be two.
    const std::size_t layers = root().sublayers().size();
    // Goes through Qt's event delivery, unlike press(), which asks the shell service directly and
    // so could not show the order of asking.
    QTest::keyClick(controller->view(), Qt::Key_J, Qt::ControlModifier);
    endTurn();
    ASSERT_EQ(root().sublayers().size(), layers + 1);
    EXPECT_EQ(root().sublayers().front()->name(), QStringLiteral("Layer via Copy"));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Layer via Copy"));
}

TEST_F(DocumentWindowKeys, MenuItemsAreValidatedByTag)
{
    // An empty layer being edited, no selection, nothing on the clipboard.
    palette->addLayer();
    endTurn();
    // The clipboard is shared by the whole application, so a picture left by an earlier test would
    // enable items here.
    QGuiApplication::clipboard()->clear();
    // A parentTag of 2011 names the menu an item sits in, as tags 1 and 5 are asked both with and
    // without it.
    const struct {
        int tag;
        int parentTag;
        bool enabled;
    } withoutSelection[] = {
        {3003, 0, false}, {3004, 0, false}, {3005, 0, false}, {3006, 0, false}, {3007, 0, true},
        {3008, 0, false}, {3009, 0, false}, {3010, 0, true},  {3012, 0, true},  {3013, 0, false},
        {3014, 0, true},  {3015, 0, true},  {3016, 0, true},  {1, 0, false},    {5, 0, false},
        {1, 2011, false}, {5, 2011, false}, {30000, 0, false}, {30005, 0, false}, {30009, 0, false},
        {30004, 0, true}, {30010, 0, true}, {7001, 0, true},  {-1000, 0, true},
    };
    for (const auto& c : withoutSelection)
        EXPECT_EQ(validate(c.tag, c.parentTag), c.enabled) << c.tag << " under " << c.parentTag;

    // The picture's layer with a selection, and a picture on the clipboard.
    palette->selectLayers({background()});
    selectSome();
    QGuiApplication::clipboard()->setImage(QImage(2, 2, QImage::Format_ARGB32));
    // Each of these was refused in the table above, so it is the layer, the selection and the
    // clipboard picture that enable them.
    for (const int tag : {3003, 3004, 3005, 3006, 3008, 3009, 1, 5, 30000, 30005, 30009})
        EXPECT_TRUE(validate(tag)) << tag;
    // With everything in place the same two tags are still refused under this parent, so the
    // parent decides and not the tag alone.
    EXPECT_FALSE(validate(1, 2011));
    EXPECT_FALSE(validate(5, 2011));
    // A group being edited can load a selection.
    const auto folder = group(QStringLiteral("folder"), {});
    root().insertSublayer(folder, 0);
    palette->loadLayers();
    palette->selectLayers({folder});
    EXPECT_TRUE(validate(3014));
    EXPECT_FALSE(validate(3003));

    // The check mark of Edit in Quick Mask Mode follows the mode.
    std::optional<bool> checked;
    EXPECT_TRUE(controller->validateMenuItem(3016, 0, &checked));
    // An optional that was never written would be empty, and an empty one is not equal to false.
    // This shows that the controller did fill it in.
    EXPECT_EQ(checked, false);
    model().setQuickMaskMode(true, false);
    EXPECT_TRUE(controller->validateMenuItem(3016, 0, &checked));
    EXPECT_EQ(checked, true);
    // enabled() runs the menu's validation, which brings the item's check mark up to date. It has
    // to come before isChecked is read.
    ASSERT_TRUE(enabled(3016));
    EXPECT_TRUE(menu->itemWithTag(3016)->isChecked());
    model().setQuickMaskMode(false, false);
    ASSERT_TRUE(enabled(3016));
    EXPECT_FALSE(menu->itemWithTag(3016)->isChecked());
}

TEST_F(DocumentWindowKeys, WebExportAndOperationsThatHoldTheCanvasDisableTheWindowsItems)
{
    selectSome();
    controller->view()->setIsSaveForWebInProgress(true);
    // These stay enabled during a web export, while the items in the next loop do not.
    for (const int tag : {7002, 7019, 7020, 7021})
        EXPECT_TRUE(validate(tag)) << tag;
    for (const int tag : {7001, 7003, 3003, 3006, 3007, 3016, 30004, 1, -1000})
        EXPECT_FALSE(validate(tag)) << tag;
    EXPECT_FALSE(enabled(3007)) << "the menu asks the window";
    controller->view()->setIsSaveForWebInProgress(false);
    EXPECT_TRUE(enabled(3007));

    const auto blocker = std::make_shared<EditingBlocker>();
    controller->viewInterfaceController()->addDelegate(blocker, 5000, QStringLiteral("BLOCKER"));
    // Stricter than the web export: 7002 was allowed there and is refused here.
    for (const int tag : {7002, 3007, 3016, 30004})
        EXPECT_FALSE(validate(tag)) << tag;
    controller->viewInterfaceController()->removeDelegateWithName(QStringLiteral("BLOCKER"));
}

} // namespace

}  // namespace DocumentWindowKeysTest
