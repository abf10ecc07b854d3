#include "platform/vcl/Application.h"

#include <QApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/gdi/DeviceCaps.h"
#include "platform/vcl/Accessible.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/QtBridge.h"
#include "platform/vcl/TerminationSignal.h"

using namespace vcl::bridge;

namespace {

TApplication theApplication;

// Gives the window a key first when the window previews keys, and lets Escape and Enter
// reach the cancel and default buttons.
class KeyPreviewFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !FirstDelivery(widget)) return false;
    auto* form = dynamic_cast<TForm*>(ControlOf(widget->window()));
    if (!form) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    uint16_t vk = VirtualKey(*key);
    if (vk == 0) return false;
    bool consumed = false;
    // A key the window itself receives (no control has the focus) reaches its OnKeyDown as its
    // own key, not through the preview.  A preview that raised ends the key there.
    const bool toControl = widget != form->Widget();
    if (!SafeCall([&] { consumed = form->PreviewKeyDown(vk, Shift(key->modifiers()), toControl); })) return true;
    return consumed;
  }
};

// A message box centred on the primary screen, frame included.  The toolkit places a box
// without a parent by its inside and a guessed frame, and the window manager frames it a
// moment later, not always with an event the box sees; on a busy machine the toolkit may
// even report a frame of 1 x 1 for a moment.  So while the box is new it is checked every
// tenth of a second and centred again, until it has sat centred in a real frame for half a
// second (or for five seconds in all, or until the user has clicked or typed in it); from
// then on it goes where the user drags it.
class CentredMessageBox : public QMessageBox {
 public:
  explicit CentredMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                             QMessageBox::StandardButtons buttons)
      : QMessageBox(icon, title, text, buttons) {
    watch_.setInterval(kWatchMs);
    QObject::connect(&watch_, &QTimer::timeout, this, [this] { Watch(); });
  }

 protected:
  bool event(QEvent* e) override {
    const bool result = QMessageBox::event(e);
    switch (e->type()) {
      case QEvent::Show:
        StartCentring();
        break;
      case QEvent::Resize:
        // A box that its layout gives another size is centred again at that size.
        if (!touched_) StartCentring();
        break;
      case QEvent::Move:
      case QEvent::ActivationChange:
        if (centring_) PostToLoop(this, [this] { Centre(); });
        break;
      case QEvent::MouseButtonPress:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::KeyPress:
        StopCentring();
        touched_ = true;
        break;
      default: break;
    }
    return result;
  }

 private:
  static constexpr int kWatchMs = 100;
  static constexpr int kSteadyChecks = 5;  // half a second
  static constexpr int kMostChecks = 50;   // five seconds

  void StartCentring() {
    centring_ = true;
    checks_ = steady_ = 0;
    Centre();
    watch_.start();
  }
  void StopCentring() {
    centring_ = false;
    watch_.stop();
  }
  void Watch() {
    const std::optional<QPoint> target = Target();
    if (!target) return StopCentring();  // no screen left to centre on
    Centre();
    steady_ = Framed() && frameGeometry().topLeft() == *target ? steady_ + 1 : 0;
    if (steady_ >= kSteadyChecks || ++checks_ >= kMostChecks) StopCentring();
  }
  // The frame the window manager put round the box: one that holds the box's inside.
  bool Framed() const { return frameGeometry() != geometry() && frameGeometry().contains(geometry()); }
  // Where the box's frame (or its inside, while unframed) goes on the primary screen, if any.
  std::optional<QPoint> Target() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const QRect s = screen->geometry();
    const QSize outer = Framed() ? frameGeometry().size() : geometry().size();
    return QPoint(s.x() + (s.width() - outer.width()) / 2, s.y() + (s.height() - outer.height()) / 2);
  }
  void Centre() {
    const std::optional<QPoint> target = Target();
    if (!centring_ || !target) return;
    const QPoint at = Framed() ? frameGeometry().topLeft() : geometry().topLeft();
    if (at != *target) move(*target);
  }

  QTimer watch_;
  bool centring_ = false;
  bool touched_ = false;  // the user clicked or typed in the box
  int checks_ = 0, steady_ = 0;
};

}  // namespace

TApplication* Application = &theApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  if (inLoop_) {
    // The process is ending from inside the message loop: the toolkit called exit() (its X
    // connection broke, for one).  Its own statics are gone by now, so freeing the windows
    // would crash; the system frees everything in a moment.  They stay reachable, so that a
    // leak checker does not count them.
    static std::vector<TComponent*> abandoned;
    abandoned = AbandonComponents();
    static QObject* filter = keyFilter_.release();
    static QApplication* toolkit = qt_.release();
    (void)filter;
    (void)toolkit;
    return;
  }
  Shutdown();
}

void TApplication::Initialize(int& argc, char** argv) {
  args_.clear();
  for (int i = 0; i < argc; ++i) args_.emplace_back(argv[i]);
  if (!QApplication::instance()) qt_ = std::make_unique<QApplication>(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  keyFilter_ = std::make_unique<KeyPreviewFilter>();
  QApplication::instance()->installEventFilter(keyFilter_.get());
  InstallAccessibleControls();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    gdi::SetPrimaryScreenSize(screen->geometry().width(), screen->geometry().height());
    gdi::SetScreenLogPixelsY(static_cast<int>(screen->logicalDotsPerInchY() + 0.5));
  }
#ifndef QT_NO_SESSIONMANAGER
  // The desktop session ends (a logout, a shutdown): the main window is asked whether it may
  // close, which saves its settings, before the session manager ends the process.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [this](QSessionManager&) {
    SafeCall([this] { EndSession(); });
  });
#endif
  initialized_ = true;
  terminated_ = false;
}

void TApplication::EndSession() {
  if (mainForm_ && mainForm_->Visible()) mainForm_->CloseQuery();
}

void TApplication::Shutdown() {
  DestroyForms();
  keyFilter_.reset();
  qt_.reset();
  initialized_ = false;
}

void TApplication::DestroyForms() {
  DestroyComponents();
  mainForm_ = nullptr;
}

void TApplication::SetIcon(const std::string& resourcePath) {
  if (QCoreApplication::instance()) QApplication::setWindowIcon(QIcon(Q(resourcePath)));
}

void TApplication::SetTitle(std::string value) {
  title_ = std::move(value);
  if (QCoreApplication::instance()) QCoreApplication::setApplicationName(Q(title_));
}

void TApplication::Run() {
  // SIGTERM (a service manager, `kill`) closes the main window as its close box does.
  const TTerminationSignal term([this] {
    if (mainForm_) mainForm_->Close();
  });
  if (mainForm_) SafeCall([this] { mainForm_->Show(); });
  if (!terminated_ && QCoreApplication::instance()) {
    inLoop_ = true;
    QApplication::exec();
    inLoop_ = false;
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  if (QCoreApplication::instance()) QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

std::string TApplication::ParamStr(int i) const {
  if (i < 0 || i >= static_cast<int>(args_.size())) return {};
  return args_[static_cast<size_t>(i)];
}

void TApplication::HandleException(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const EAbort&) {
    // silent
  } catch (const std::exception& x) {
    ShowException(x);
  } catch (...) {
    MessageBox(TMessageKind::Critical, std::string());
  }
}

void TApplication::ShowException(const std::exception& e) {
  const auto* x = dynamic_cast<const Exception*>(&e);
  MessageBox(TMessageKind::Critical, ExceptionBoxText(x ? x->Message() : std::string(e.what())));
}

void TApplication::MessageBox(TMessageKind kind, const std::string& text) {
  if (MessageHook) {
    MessageHook(kind, title_, text);
    return;
  }
  if (!QCoreApplication::instance()) {
    std::fprintf(stderr, "%s: %s\n", title_.c_str(), text.c_str());
    return;
  }
  CentredMessageBox box(kind == TMessageKind::Critical ? QMessageBox::Critical : QMessageBox::NoIcon, Q(title_), Q(text),
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  if (QAbstractButton* ok = box.button(QMessageBox::Ok)) ok->setText(QStringLiteral("OK"));
  box.exec();
}

std::string ExceptionBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
    return message + ".";
  return message;
}

void ShowMessage(const std::string& text) { Application->MessageBox(TMessageKind::Plain, text); }
