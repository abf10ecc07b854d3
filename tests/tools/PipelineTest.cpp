// mirelune-render against the viewer itself: every kind of picture, rendered by the tool and
// shown by the main window's view (offscreen) at the same size and options, gives the same
// pixels.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/vcl/Application.h"
#include "test1/Form1.h"
#include "tests/JpegKindEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Checks that the command-line renderer and the viewer's on-screen view produce identical pixels
// for each sample picture and option set. Each test case opens the main window on a sample and
// sets its option controls to the case's indexes. It then paints the view, copies the view's
// surface, and runs the render tool at the same client size with matching flags. The test fails on
// any RGB difference, and also if the view shows almost nothing but background. The JPEG
// environment registered here is owned by gtest.
const auto* const kJpegKind = testing::AddGlobalTestEnvironment(new JpegKindEnvironment);  // owned by gtest

// Each *Line field is an item index for the Scale, PixelFormat, ColorSpace or Performance control,
// and toolOptions must request the same settings from the tool; for example, JpegHalfPaletteGrey
// pairs scale index 1 with "--scale 2".
struct PipelineCase {
  const char* name;
  const char* sample;  // under the sample folder
  int scaleLine, pixelFormatLine, colourLine, performanceLine;
  bool progressive;
  const char* toolOptions;
};

class PipelineTest : public testing::TestWithParam<PipelineCase> {
 protected:
  void TearDown() override {
    if (form_) {
      // The form gets its BeforeDestruction call before it is destroyed.
      form_->BeforeDestruction();
      form_.reset();
    }
    // Clears the global window pointer so no later test sees the destroyed form.
    Form1 = nullptr;
    fs::remove_all(out_);
  }

  // The viewer: the main window shown with the picture given on the command line, then the
  // option controls set as a user sets them, and the view's paint cycle run.
  TImage& ShowInViewer(const std::string& path, const PipelineCase& c) {
    // The command line must be set before the form is built, since the form opens the picture it
    // names.
    Application->SetCommandLine({"mirelune", path});
    form_ = std::make_unique<TForm1>(nullptr);
    form_->Show();
    // Lets showing and loading finish before the option controls are changed.
    QCoreApplication::processEvents();
    form_->Scale->SetItemIndex(c.scaleLine);
    form_->PixelFormat->SetItemIndex(c.pixelFormatLine);
    form_->ColorSpace->SetItemIndex(c.colourLine);
    form_->Performance->SetItemIndex(c.performanceLine);
    form_->ProgressiveDisplay->SetChecked(c.progressive);
    // Applies all the option controls at once, after every control has been set.
    form_->SetJPEGOptions(form_->Scale);
    // Invalidate followed by Update paints at once, so the surface holds the new pixels when it is
    // read.
    form_->Image1->Invalidate();
    form_->Image1->Update();
    return *form_->Image1;
  }

  QImage RenderWithTool(const std::string& path, int w, int h, const std::string& options) {
    fs::create_directories(out_);
    const fs::path png = out_ / "tool.png";
    const std::string cmd = std::string("'") + MIRELUNE_RENDER + "' '" + path + "' '" + png.string() + "' --view " +
                            std::to_string(w) + "x" + std::to_string(h) + " " + options + " >/dev/null";
    // A failed run is reported here, but the test goes on; the missing PNG then loads as a null
    // image and fails the size check.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_RGB32);
  }

  std::unique_ptr<TForm1> form_;
  // The process id in the name keeps concurrent test processes apart.
  fs::path out_ = fs::temp_directory_path() / ("mirelune-pipeline-" + std::to_string(::getpid()));
};

TEST_P(PipelineTest, ToolAndViewerShowTheSamePixels) {
  const PipelineCase& c = GetParam();
  const std::string path = (fs::path(MIRELUNE_TESTDATA) / c.sample).string();
  ASSERT_TRUE(fs::exists(path)) << path;
  TImage& view = ShowInViewer(path, c);
  ASSERT_NE(view.Picture().Graphic(), nullptr) << "the viewer did not load " << c.sample;
  const int w = view.ClientWidth(), h = view.ClientHeight();
  const gdi::Dib& surface = view.Surface();
  // Wraps the surface's bits with its own stride, then copies only the client area into an image
  // that owns its pixels.
  const QImage shown = QImage(surface.Bits(), surface.Width(), surface.Height(),
                              static_cast<qsizetype>(surface.Stride()), QImage::Format_RGB32)
                           .copy(0, 0, w, h);
  const QImage tool = RenderWithTool(path, w, h, c.toolOptions);
  ASSERT_EQ(tool.size(), shown.size());
  int differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differing += (tool.pixel(x, y) & 0xFFFFFF) != (shown.pixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(differing, 0) << "of " << w * h << " pixels";
  // Not a blank view on both sides: the picture is there.
  int drawn = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) drawn += (shown.pixel(x, y) & 0xFFFFFF) != 0xF0F0F0u;
  EXPECT_GT(drawn, 100);
}

// Each case's name becomes the test's suffix, so the names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Samples, PipelineTest,
    testing::Values(PipelineCase{"Bitmap", "bmp/bmpsuite/g/pal8.bmp", 0, 0, 0, 0, false, ""},
                    PipelineCase{"Icon", "ico/dotnet/48x48_multiple_entries_32bit.ico", 0, 0, 0, 0, false, ""},
                    PipelineCase{"WmfWithText", "wmf/libwmf/formula3.wmf", 0, 0, 0, 0, false, ""},
                    PipelineCase{"EmfWithText", "emf/libemf2svg/emf/test-067.emf", 0, 0, 0, 0, false, ""},
                    PipelineCase{"JpegDefault", "jpeg/libjpeg-turbo/testorig.jpg", 0, 0, 0, 0, false, ""},
                    PipelineCase{"JpegHalfPaletteGrey", "jpeg/libjpeg-turbo/testimgint.jpg", 1, 1, 1, 0, false,
                                 "--scale 2 --pixel-format 8 --grey"},
                    PipelineCase{"JpegEighthPaletteSpeed", "jpeg/photos/006mp-cathedral.jpg", 3, 1, 0, 1, false,
                                 "--scale 8 --pixel-format 8 --speed"},
                    PipelineCase{"JpegLargeShrunk", "jpeg/photos/006mp-cathedral.jpg", 0, 0, 0, 0, false, ""},
                    PipelineCase{"JpegProgressivePassByPass", "jpeg/dotnet/nature24bits.jpg", 0, 0, 0, 0, true,
                                 "--progressive"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
