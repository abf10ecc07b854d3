// The image view on a screen with two device pixels to a logical one (run with
// QT_SCALE_FACTOR=2): the picture is drawn in device pixels and reaches the screen one to
// one; a view sized to its picture scales with its window instead.

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include "picture/Image.h"
#include "platform/vcl/Form.h"

namespace {

constexpr gdi::COLORREF kEven = gdi::RGB(200, 0, 0), kOdd = gdi::RGB(0, 0, 200);
constexpr gdi::COLORREF kWindow = gdi::RGB(10, 20, 30);

// A picture whose pixels alternate like a chessboard of one-pixel squares: any enlargement
// or resampling on the way to the screen shows.
class TChessboard : public TGraphic {
  MIRELUNE_GRAPHIC_KIND()
 public:
  std::string ClassName() const override { return "TChessboard"; }
  void CopyFrom(const TPersistent& source) override {
    w = static_cast<const TChessboard&>(source).w;
    h = static_cast<const TChessboard&>(source).h;
  }
  void Render(gdi::TCanvas& canvas, const TRect& rect) override {
    for (int y = rect.Top; y < rect.Bottom; ++y)
      for (int x = rect.Left; x < rect.Right; ++x) canvas.FillRect(Rect(x, y, x + 1, y + 1), (x + y) % 2 ? kOdd : kEven);
  }
  bool IsEmpty() override { return w == 0 || h == 0; }
  int32_t Width() override { return w; }
  int32_t Height() override { return h; }
  void SetWidth(int32_t v) override { w = v; }
  void SetHeight(int32_t v) override { h = v; }
  void LoadStream(TStream&) override {}
  void SaveStream(TStream&) override {}
  void LoadClipboardData(gdi::TClipboardFormat, const gdi::HCLIPDATA&, const gdi::HPALETTE&) override {}
  void SaveClipboardData(gdi::TClipboardFormat&, gdi::HCLIPDATA&, gdi::HPALETTE&) override {}
  int32_t w = 0, h = 0;
};
MIRELUNE_DEFINE_GRAPHIC_KIND(TChessboard, TGraphic)

QRgb ToRgb(gdi::COLORREF c) { return qRgb(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c)); }

class ImageDevicePixelsTest : public testing::Test {
 protected:
  ImageDevicePixelsTest() : form(nullptr) {
    form.SetClientWidth(300);
    form.SetClientHeight(200);
    form.SetColor(kWindow);
    view = new TImage(&form);  // owned by the form
    view->SetBounds(20, 10, 100, 60);
    view->SetParent(&form);
    view->SetProportional(true);
  }
  void Show(int32_t w, int32_t h) {
    TChessboard picture;
    picture.w = w;
    picture.h = h;
    view->Picture().SetGraphic(&picture);
    form.Show();
    QApplication::processEvents();
    view->Update();
  }
  // What the view puts on the screen, in device pixels.
  QImage OnScreen() { return view->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  TForm form;
  TImage* view;
};

TEST_F(ImageDevicePixelsTest, PictureThatFitsTheDevicePixelsIsShownOneToOne) {
  ASSERT_EQ(view->Widget()->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
  Show(150, 100);  // larger than the view's 100 x 60 logical pixels, not than its 200 x 120
  EXPECT_EQ(view->PixelWidth(), 200);
  EXPECT_EQ(view->PixelHeight(), 120);
  EXPECT_EQ(view->TargetRect(), Rect(0, 0, 150, 100));
  const QImage screen = OnScreen();
  ASSERT_EQ(screen.size(), QSize(200, 120));
  int wrong = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) {
      const QRgb want = x >= 150 || y >= 100 ? ToRgb(kWindow) : ToRgb((x + y) % 2 ? kOdd : kEven);
      if (screen.pixel(x, y) != want && ++wrong <= 3) ADD_FAILURE() << "at " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(ImageDevicePixelsTest, PictureLargerThanTheDevicePixelsIsShrunkToThem) {
  Show(400, 150);
  EXPECT_EQ(view->TargetRect(), Rect(0, 0, 200, 75));
}

// The about box's view is sized to its picture: drawn at the logical size and enlarged with
// the rest of its window.
TEST_F(ImageDevicePixelsTest, ViewSizedToItsPictureScalesWithTheWindow) {
  view->SetAutoSize(true);
  Show(40, 30);
  EXPECT_EQ(view->PixelWidth(), 40);
  EXPECT_EQ(view->Surface().Width(), 40);
  const QImage screen = OnScreen();
  ASSERT_EQ(screen.size(), QSize(80, 60));
  // Each picture pixel covers two by two screen pixels.
  EXPECT_EQ(screen.pixel(0, 0), ToRgb(kEven));
  EXPECT_EQ(screen.pixel(1, 1), ToRgb(kEven));
  EXPECT_EQ(screen.pixel(2, 0), ToRgb(kOdd));
}

}  // namespace
