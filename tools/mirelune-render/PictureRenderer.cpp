#include "tools/mirelune-render/PictureRenderer.h"

#include <QCoreApplication>

#include "jpeg/JpegModule.h"
#include "picture/Bitmap.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Application.h"
#include "test1/Form1.h"
#include "tools/mirelune-render/JpegOptions.h"

namespace {

// The application object and the main window, made once, as the program's entry makes them
// (without showing the window: nothing reaches the screen or the settings file).
TForm1& MainWindow() {
  static const TJpegModule jpegModule;  // the "jpeg" and "jpg" rows of the registry
  if (!Application->Initialized()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "mirelune-render";
    static char* argv[] = {name, nullptr};
    Application->Initialize(argc, argv);
    Application->SetTitle("Mirelune");
  }
  if (!Form1) {
    Application->CreateForm(Form1);
    Form1->FormStorage1->Active = false;  // a rendering neither reads nor writes the settings
  }
  return *Form1;
}

// The window's colour behind the picture: the one the main window is built with (kept at its
// first rendering), unless the caller asks for another.
void SetWindowColor(TForm1& form, const std::optional<gdi::COLORREF>& asked) {
  static const gdi::COLORREF own = form.Color();
  form.SetColor(asked.value_or(own));
}

int LineOfScale(int denominator) {
  switch (denominator) {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 0;
  }
}

// The option controls as a user sets them.
void SetOptionControls(TForm1& form, const TRenderOptions& o) {
  form.Scale->SetItemIndex(LineOfScale(o.Scale));
  form.PixelFormat->SetItemIndex(o.PixelFormat == 8 ? 1 : 0);
  form.ColorSpace->SetItemIndex(o.Grey ? 1 : 0);
  form.Performance->SetItemIndex(o.Speed ? 1 : 0);
  form.ProgressiveDisplay->SetChecked(o.Progressive);
  form.IncrementalDisplay->SetChecked(false);
}

// Resizes the window so that the view, which fills what the other controls leave, gets
// exactly this client size.
void SizeViewTo(TForm1& form, int width, int height) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int dw = width - form.Image1->ClientWidth(), dh = height - form.Image1->ClientHeight();
    if (dw == 0 && dh == 0) return;
    form.SetBounds(form.Left(), form.Top(), form.Width() + dw, form.Height() + dh);
  }
}

std::string FormatName(TGraphic& graphic) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(&graphic)) return PixelFormatName(bitmap->PixelFormat());
  if (auto name = JpegPixelFormatName(graphic)) return *name;
  return graphic.ClassName();
}

}  // namespace

TRendering RenderPicture(const TRenderOptions& options, const TProgressEvent& onProgress) {
  TForm1& form = MainWindow();
  TImage& view = *form.Image1;
  view.Picture().SetGraphic(nullptr);
  SetOptionControls(form, options);
  SetWindowColor(form, options.WindowColor);
  // The container's loading, as the viewer's handler calls it; here a failure is reported.
  view.Picture().LoadFile(options.Input);
  form.SetJPEGOptions(&form);
  TGraphic& graphic = *view.Picture().Graphic();

  int w = graphic.Width(), h = graphic.Height();
  if (options.View) {
    w = options.View->first;
    h = options.View->second;
  }
  // An empty picture still gives an image: one pixel of the window's colour.
  SizeViewTo(form, w > 0 ? w : 1, h > 0 ? h : 1);

  // The paint cycle hands a failure to the application's message box: taken here instead.
  std::optional<std::string> failure;
  const auto keepHook = Application->MessageHook;
  Application->MessageHook = [&](TMessageKind, const std::string&, const std::string& text) { failure = text; };
  const TProgressEvent keepProgress = view.OnProgress;
  view.OnProgress = [&](TObject* Sender, TProgressStage Stage, uint8_t PercentDone, bool RedrawNow, const TRect& R,
                        const std::string& Msg) {
    if (keepProgress) keepProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
    if (onProgress) onProgress(Sender, Stage, PercentDone, RedrawNow, R, Msg);
  };
  view.Invalidate();
  view.Update();
  view.OnProgress = keepProgress;
  Application->MessageHook = keepHook;
  if (failure) throw Exception(*failure);

  const gdi::Dib& surface = view.Surface();
  TRendering r;
  r.Pixels = QImage(surface.Bits(), surface.Width(), surface.Height(), static_cast<qsizetype>(surface.Stride()),
                    QImage::Format_RGB32)
                 .copy(0, 0, view.ClientWidth(), view.ClientHeight());
  r.Width = graphic.Width();
  r.Height = graphic.Height();
  r.Format = FormatName(graphic);
  r.Kind = graphic.ClassName();
  r.Target = view.TargetRect();
  return r;
}

QImage RenderPictureFile(const std::string& path, QSize view) {
  TRenderOptions options;
  options.Input = path;
  options.View = std::make_pair(view.width(), view.height());
  return RenderPicture(options).Pixels;
}
