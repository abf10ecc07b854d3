// The floor of a start: a bare Qt Widgets window of the viewer's size showing a line of text
// (so that the toolkit loads its fonts, as any window with controls does), which prints the
// same trace line as the viewer's paint-trace build at its first paint.  Started by
// bench_time_to_picture beside the viewer, so that the start-up of the toolkit itself is
// measured in the same run.
#include <time.h>

#include <cstdio>

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace {

class FirstPaint : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::gray);
    p.drawText(10, 20, QStringLiteral("Visualisation incrémentale"));
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "mirelune-trace paint %.3f TImage\n", ts.tv_sec * 1e3 + ts.tv_nsec / 1e6);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaint window;
  window.resize(1142, 797);
  window.show();
  return app.exec();
}
