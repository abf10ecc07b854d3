// Every entry from the toolkit into program code passes one guard: an exception raised by a
// handler reaches the application's box (EAbort silently), the loop goes on, and a paint that
// failed paints again at the next paint.  The events are real ones, sent to the shown window.

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Canvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/Splitter.h"

namespace {

// Checks that every entry from the toolkit into handler code goes through one guard, driving each
// entry with real events on a shown window. `Bench` builds the window and its controls. A
// `GuardCase` arms one handler with a raiser and fires the event that reaches it, and `BoxCatcher`
// collects the resulting message texts through the application's message hook. The paint tests arm
// the drawing to fail, expose the widget several times and count `kDrawn` pixels with
// `DrawnPixels`. `kDrawn` is the one colour every test control fills with, so any pixel of it
// proves that its drawing got through.
constexpr gdi::COLORREF kDrawn = gdi::RGB(200, 0, 0);

// Collects the message boxes instead of showing them.
class BoxCatcher {
 public:
  // Saves whatever hook was installed and puts the collector in its place; the destructor puts the
  // saved hook back, so texts are only caught between construction and destruction, and
  // declaration order against `Bench` decides whether boxes raised while the window goes are
  // caught.
  BoxCatcher() : saved_(Application->MessageHook) {
    Application->MessageHook = [this](TMessageKind, const std::string&, const std::string& text) {
      texts.push_back(text);
    };
  }
  ~BoxCatcher() { Application->MessageHook = saved_; }
  std::vector<std::string> texts;

 private:
  std::function<void(TMessageKind, const std::string&, const std::string&)> saved_;
};

// Several passes rather than one, so that work posted while an earlier pass ran (zero timers,
// deferred paints) also gets its turn before the test looks at the result.
void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A control painted by its own cycle (from a zero timer), whose paint and palette realisation
// run what the test gives them.
class HookedView : public TGraphicControl {
 public:
  explicit HookedView(TComponent* owner) : TGraphicControl(owner) {}
  std::function<void()> paintHook, paletteHook;
  // The hook runs first, so when it throws, the call is left before its return.
  bool PaletteChanged(bool) override {
    if (paletteHook) paletteHook();
    return false;
  }

 protected:
  // The hook runs before the fill, so a throwing hook leaves no `kDrawn` pixels behind; the paint
  // tests rely on that to tell a failed paint from a good one.
  void Paint() override {
    if (paintHook) paintHook();
    Canvas().FillRect(Rect(0, 0, Width(), Height()), kDrawn);
  }
};

// A shown window with one control of each kind that calls program code.
struct Bench {
  // Builds every control, then shows and settles the window, so each test starts from a painted
  // window that takes events.
  Bench() : form(nullptr) {
    form.SetBounds(0, 0, 500, 360);
    // Both are left-aligned with the splitter just right of the panel, so dragging the splitter
    // has something to resize.
    left = Add<TPanel>(0, 0, 100, 100, TAlign::alLeft);
    splitter = Add<TSplitter>(100, 0, 3, 100, TAlign::alLeft);
    list = Add<TListBox>(110, 10, 120, 4 + 13 * 5);
    list->SetItemHeight(13);
    list->Items().SetTexts({"un", "deux", "trois", "quatre"});
    combo = Add<TComboBox>(240, 10, 100, 21);
    // Owner-drawn style, so painting the combo box goes through its `OnDrawItem`.
    combo->SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    combo->Items().SetTexts({"1:1", "1:2"});
    combo->SetItemIndex(0);
    button = Add<TButton>(240, 40, 80, 22);
    check = Add<TCheckBox>(240, 70, 100, 17);
    panel = Add<TPanel>(240, 100, 100, 60);
    view = Add<HookedView>(350, 10, 120, 90);
    form.Show();
    Settle();
  }
  // Hides only if still visible, since the close cases may already have closed the window.
  ~Bench() {
    if (form.Widget()->isVisible()) form.Hide();
  }
  template <class T>
  T* Add(int l, int t, int w, int h, TAlign align = TAlign::alNone) {
    auto* c = new T(&form);  // owned by the form
    c->SetAlign(align);
    c->SetBounds(l, t, w, h);
    c->SetParent(&form);
    return c;
  }
  // Items are painted on, and clicked through, the scroll area's viewport child, found by its
  // object name; null if there is none.
  QWidget* ListViewport() const { return list->Widget()->findChild<QWidget*>("qt_scrollarea_viewport"); }

  TForm form;
  TPanel* left;
  TSplitter* splitter;
  TListBox* list;
  TComboBox* combo;
  TButton* button;
  TCheckBox* check;
  TPanel* panel;
  HookedView* view;
};

// Sends a single event, press or release, so a case can fire just the half it needs; `text` gives
// the press a character, which a key-press handler needs in order to see it.
void SendKey(QWidget* target, QEvent::Type type, int key, const QString& text = QString()) {
  QKeyEvent e(type, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &e);
}

// The event's button is always the left one; `held` is the button state after the event, so a
// press passes `LeftButton` and a release passes `NoButton`.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(target, &e);
}

void ClickAt(QWidget* target, QPoint at) {
  SendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void SendFocus(QWidget* target, QEvent::Type type) {
  QFocusEvent e(type, Qt::OtherFocusReason);
  QApplication::sendEvent(target, &e);
}

using Raise = std::function<void()>;
// These adapters wrap a raiser that takes no arguments into each handler type, ignoring whatever
// arguments the event passes.
TNotifyEvent Notify(Raise r) {
  return [r](TObject*) { r(); };
}
TKeyEvent KeyHandler(Raise r) {
  return [r](TObject*, uint16_t&, TShiftState) { r(); };
}
TMouseEvent MouseHandler(Raise r) {
  return [r](TObject*, TMouseButton, TShiftState, int, int) { r(); };
}
TDrawItemEvent DrawHandler(Raise r) {
  return [r](TObject*, int, const TRect&, TOwnerDrawState) { r(); };
}

// `arm` puts the raiser into one handler, and `fire` sends the real event that should reach that
// handler.
struct GuardCase {
  const char* kind;  // also the exception's message
  void (*arm)(Bench&, const Raise&);
  void (*fire)(Bench&);
};

const GuardCase kCases[] = {
    {"paint of a list", [](Bench& b, const Raise& r) { b.list->OnDrawItem = DrawHandler(r); },
     [](Bench& b) { b.ListViewport()->repaint(); }},
    {"paint of a combo box", [](Bench& b, const Raise& r) { b.combo->OnDrawItem = DrawHandler(r); },
     [](Bench& b) { b.combo->Widget()->repaint(); }},
    {"paint cycle from the zero timer", [](Bench& b, const Raise& r) { b.view->paintHook = r; },
     [](Bench& b) { b.view->Invalidate(); }},
    {"posted palette query", [](Bench& b, const Raise& r) { b.view->paletteHook = r; },
     [](Bench& b) { b.form.PostQueryNewPalette(); }},
    {"key down", [](Bench& b, const Raise& r) { b.list->OnKeyDown = KeyHandler(r); },
     [](Bench& b) { SendKey(b.list->Widget(), QEvent::KeyPress, Qt::Key_A, "a"); }},
    {"key press", [](Bench& b, const Raise& r) { b.list->OnKeyPress = [r](TObject*, char&) { r(); }; },
     [](Bench& b) { SendKey(b.list->Widget(), QEvent::KeyPress, Qt::Key_A, "a"); }},
    {"key up", [](Bench& b, const Raise& r) { b.list->OnKeyUp = KeyHandler(r); },
     [](Bench& b) { SendKey(b.list->Widget(), QEvent::KeyRelease, Qt::Key_A, "a"); }},
    {"key preview",
     [](Bench& b, const Raise& r) {
       // The form's handler sees the key only with preview on and focus inside the form, hence the
       // focus and settle in `fire` below.
       b.form.SetKeyPreview(true);
       b.form.OnKeyDown = KeyHandler(r);
     },
     [](Bench& b) {
       b.list->SetFocus();
       Settle();
       SendKey(b.list->Widget(), QEvent::KeyPress, Qt::Key_F1);
     }},
    {"mouse down", [](Bench& b, const Raise& r) { b.panel->OnMouseDown = MouseHandler(r); },
     [](Bench& b) { ClickAt(b.panel->Widget(), QPoint(5, 5)); }},
    {"mouse up", [](Bench& b, const Raise& r) { b.panel->OnMouseUp = MouseHandler(r); },
     [](Bench& b) { ClickAt(b.panel->Widget(), QPoint(5, 5)); }},
    {"button click", [](Bench& b, const Raise& r) { b.button->OnClick = Notify(r); },
     [](Bench& b) { ClickAt(b.button->Widget(), QPoint(5, 5)); }},
    {"check box click", [](Bench& b, const Raise& r) { b.check->OnClick = Notify(r); },
     [](Bench& b) { ClickAt(b.check->Widget(), QPoint(5, 8)); }},
    {"combo box pick", [](Bench& b, const Raise& r) { b.combo->OnClick = Notify(r); },
     [](Bench& b) { SendKey(b.combo->Widget(), QEvent::KeyPress, Qt::Key_Down); }},
    {"list click", [](Bench& b, const Raise& r) { b.list->OnClick = Notify(r); },
     [](Bench& b) { ClickAt(b.ListViewport(), QPoint(5, 13 + 2)); }},
    {"list double click", [](Bench& b, const Raise& r) { b.list->OnDblClick = Notify(r); },
     [](Bench& b) { SendMouse(b.ListViewport(), QEvent::MouseButtonDblClick, QPoint(5, 2), Qt::LeftButton); }},
    {"splitter drag", [](Bench& b, const Raise& r) { b.splitter->OnMoved = Notify(r); },
     [](Bench& b) {
       // Press at x=1 and release at x=41 drag the splitter 40 pixels to the right, so the move
       // ends with `OnMoved`.
       SendMouse(b.splitter->Widget(), QEvent::MouseButtonPress, QPoint(1, 10), Qt::LeftButton);
       SendMouse(b.splitter->Widget(), QEvent::MouseButtonRelease, QPoint(41, 10), Qt::NoButton);
     }},
    {"resize", [](Bench& b, const Raise& r) { b.form.OnResize = Notify(r); },
     [](Bench& b) { b.form.Widget()->resize(520, 380); }},
    {"show",
     [](Bench& b, const Raise& r) {
       // Hidden first, so that the `Show` in `fire` is a real change from hidden to shown and
       // raises `OnShow`.
       b.form.Hide();
       b.form.OnShow = Notify(r);
     },
     [](Bench& b) { b.form.Show(); }},
    {"close query", [](Bench& b, const Raise& r) { b.form.OnCloseQuery = [r](TObject*, bool&) { r(); }; },
     [](Bench& b) { b.form.Widget()->close(); }},
    {"close", [](Bench& b, const Raise& r) { b.form.OnClose = [r](TObject*, TCloseAction&) { r(); }; },
     [](Bench& b) { b.form.Widget()->close(); }},
    {"focus in", [](Bench& b, const Raise& r) { b.list->OnEnter = Notify(r); },
     [](Bench& b) { SendFocus(b.list->Widget(), QEvent::FocusIn); }},
    {"focus out", [](Bench& b, const Raise& r) { b.list->OnExit = Notify(r); },
     [](Bench& b) { SendFocus(b.list->Widget(), QEvent::FocusOut); }},
};

// Each entry, once with an exception that is shown and once with a silent one.
class EventGuard : public testing::TestWithParam<std::tuple<GuardCase, bool>> {};

// Every entry is run twice: with `Exception`, which must give exactly one box, and with `EAbort`,
// which must give none. Either way the loop and the window must still work afterwards.
TEST_P(EventGuard, AHandlerThatRaisesEndsInTheBoxAndTheLoopGoesOn) {
  const auto& [c, silent] = GetParam();
  BoxCatcher boxes;  // also while the window goes, which may raise again (focus out)
  Bench bench;
  // Copied into a string so that the raiser holds its own text, since the raiser lives on in the
  // bench's handlers.
  const std::string kind = c.kind;
  // Structured bindings cannot be captured by name before C++20, hence the init-capture of
  // `silent`.
  c.arm(bench, [kind, silent = silent] {
    if (silent) throw EAbort(kind);
    throw Exception(kind);
  });
  c.fire(bench);
  Settle();
  if (silent) {
    EXPECT_TRUE(boxes.texts.empty());
  } else {
    // The box text is the message with a full stop added: "key down" becomes "key down.".
    EXPECT_EQ(boxes.texts, std::vector<std::string>{kind + "."});
  }
  // The loop still runs work posted to it, and the window still takes clicks.
  bool ran = false;
  // A zero timer that runs proves the loop still dispatches posted work after the exception.
  QTimer::singleShot(0, [&] { ran = true; });
  Settle();
  EXPECT_TRUE(ran);
  int clicks = 0;
  bench.button->OnClick = [&](TObject*) { ++clicks; };
  ClickAt(bench.button->Widget(), QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_':
// "paint of a list" gives "paint_of_a_list", or "paint_of_a_list_abort" for the silent run.
INSTANTIATE_TEST_SUITE_P(Entries, EventGuard, testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<GuardCase, bool>>& info) {
                           std::string name = std::get<0>(info.param).kind;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name + (std::get<1>(info.param) ? "_abort" : "");
                         });

// Paints: the widget that failed shows its background, is reported once however often it
// is exposed while it keeps failing, and paints normally once the cause is gone.
struct PaintCase {
  const char* name;
  void (*arm)(Bench&, bool fail);  // the control's drawing fills kDrawn, after raising when fail
  QWidget* (*widget)(Bench&);
  void (*expose)(Bench&);
};

// Throws before filling, so a failing item leaves its rectangle undrawn.
void DrawOrRaise(gdi::TCanvas& canvas, const TRect& r, bool fail) {
  if (fail) throw Exception("dessin");
  canvas.FillRect(r, kDrawn);
}

const PaintCase kPaints[] = {
    {"list",
     [](Bench& b, bool fail) {
       b.list->OnDrawItem = [&b, fail](TObject*, int, const TRect& r, TOwnerDrawState) {
         DrawOrRaise(b.list->Canvas(), r, fail);
       };
     },
     [](Bench& b) { return b.ListViewport(); }, [](Bench& b) { b.ListViewport()->repaint(); }},
    {"combo box",
     [](Bench& b, bool fail) {
       b.combo->OnDrawItem = [&b, fail](TObject*, int, const TRect& r, TOwnerDrawState) {
         DrawOrRaise(b.combo->Canvas(), r, fail);
       };
     },
     [](Bench& b) { return b.combo->Widget(); }, [](Bench& b) { b.combo->Widget()->repaint(); }},
    {"own paint cycle",
     [](Bench& b, bool fail) {
       b.view->paintHook = [fail] {
         if (fail) throw Exception("dessin");
       };
       // Invalidates so that the next paint cycle picks up the new hook.
       b.view->Invalidate();
     },
     [](Bench& b) { return b.view->Widget(); }, [](Bench& b) { b.view->Widget()->repaint(); }},
};

class PaintGuard : public testing::TestWithParam<PaintCase> {};

// Renders the widget off screen and counts the pixels exactly equal to `kDrawn`; 0 means none of
// the control's own drawing shows.
int DrawnPixels(QWidget* w) {
  const QImage image = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == QColor(200, 0, 0)) ++n;
  return n;
}

TEST_P(PaintGuard, AFailedPaintIsReportedOnceAndTheNextPaintDrawsAgain) {
  const PaintCase& c = GetParam();
  Bench bench;
  BoxCatcher boxes;
  c.arm(bench, true);
  // Three exposures while the drawing keeps failing, to prove that repeated failures bring only
  // one box.
  for (int i = 0; i < 3; ++i) {
    c.expose(bench);
    Settle();
  }
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"dessin."}) << "one box, not one per exposure";
  EXPECT_EQ(DrawnPixels(c.widget(bench)), 0);

  // Replaces the failing handler with one that draws, and one more exposure must paint without
  // adding a box.
  c.arm(bench, false);
  c.expose(bench);
  Settle();
  EXPECT_GT(DrawnPixels(c.widget(bench)), 0) << "the widget draws again";
  EXPECT_EQ(boxes.texts.size(), 1u);

  // Failing again after a paint that worked is news: shown again.
  c.arm(bench, true);
  c.expose(bench);
  Settle();
  EXPECT_EQ(boxes.texts.size(), 2u);
}

// A control too large for any surface: its paint fails for want of memory, once, and the
// exposures that follow do not try again and again.
TEST(PaintGuardSize, AControlTooLargeToPaintIsReportedOnce) {
  Bench bench;
  BoxCatcher boxes;
  // At 100000 by 100000 pixels both the list and the view fail to paint; over three rounds that is
  // one box per control, two in all.
  bench.list->SetBounds(110, 10, 100000, 100000);
  bench.view->SetBounds(350, 10, 100000, 100000);
  for (int i = 0; i < 3; ++i) {
    bench.ListViewport()->repaint();
    bench.view->Widget()->repaint();
    Settle();
  }
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Ressources système insuffisantes.",
                                                   "Ressources système insuffisantes."}));
  // A repaint after the failure must not start another paint cycle of the view while its size
  // stays the same.
  const int cycles = bench.view->PaintCycles();
  bench.view->Widget()->repaint();
  Settle();
  EXPECT_EQ(bench.view->PaintCycles(), cycles);

  // Back to sizes that can be painted: settling alone must repaint the view with no new box.
  bench.list->SetBounds(110, 10, 120, 70);
  bench.view->SetBounds(350, 10, 120, 90);
  Settle();
  EXPECT_GT(DrawnPixels(bench.view->Widget()), 0) << "back to a size it can paint";
  EXPECT_EQ(boxes.texts.size(), 2u);
}

// Only spaces are replaced here, since these names hold no other separators: "own paint cycle"
// gives "own_paint_cycle".
INSTANTIATE_TEST_SUITE_P(Widgets, PaintGuard, testing::ValuesIn(kPaints),
                         [](const testing::TestParamInfo<PaintCase>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace
