// A small drag source for the real-window tests, standing in for a file manager: a window
// whose press of the left button starts a drag (over XDND under X11) of the files named on
// the command line.  When the drag ends it prints what the target did ("copy" or "ignore")
// and quits a little later.
//
// Usage: mirelune-drag-source PATH...

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class Source : public QWidget {
 public:
  explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle("source");
    resize(80, 80);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    auto* drag = new QDrag(this);  // owned by this widget (Qt deletes it after the drag)
    auto* data = new QMimeData;    // owned by the drag
    data->setUrls(urls_);
    drag->setMimeData(data);
    const Qt::DropAction done = drag->exec(Qt::CopyAction);
    std::printf("%s\n", done == Qt::CopyAction ? "copy" : "ignore");
    std::fflush(stdout);
    // The target asks for the data after the drop: serve it a while before quitting.
    QTimer::singleShot(3000, qApp, &QApplication::quit);
  }

 private:
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QList<QUrl> urls;
  for (int i = 1; i < argc; ++i) urls.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
  Source source(urls);
  source.show();
  return app.exec();
}
