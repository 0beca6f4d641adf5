// The board's side of the virtual printer: pictures printed to it, and the
// TIFF import window's access to the board.
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "canvas/canvas.h"
#include "foundation/printer_helpers.h"
#include "toolwindows/tiff_import.h"

// Returns false before any document is started if the picture cannot be loaded, the queue is not
// found or the printer is not usable. Only then is the page painted.
bool TfrmCanvas::PrintImageToVirtualPrinter(const QString &Filename)
{
    const QImage picture(Filename);
    if (picture.isNull())
        return false;
    const std::vector<TPrinterQueue> queues = ListPrinterQueues();
    const int k = FindPrinterQueue(queues, VirtualPrinterName);
    if (k < 0)
        return false;
    const QString queue = queues[size_t(k)].Queue;
    const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
    if (info.isNull())
        return false;
    QPrinter printer(info, QPrinter::HighResolution);
    // A QPrinter that ended up on another queue than the one asked for is refused, so the picture
    // does not come out elsewhere.
    if (!printer.isValid() || printer.printerName() != queue)
        return false;
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(picture.width() < picture.height() ? QPageLayout::Portrait : QPageLayout::Landscape);
    // Puts the painter's origin at the paper's corner instead of the margin's, which the target
    // taken from fullRectPixels below relies on.
    printer.setFullPage(true);
    printer.setColorMode(QPrinter::Color);
    printer.setDocName(QFileInfo(Filename).fileName());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    QSize size;
    // A 600 x 1200 picture on a 2000 x 2800 pixel page becomes 1400 x 2800, with its left edge at
    // (2000 - 1400) / 2 = 300.
    if (picture.width() < picture.height())
        size = QSize(int(std::lround(double(picture.width()) * page.height() / picture.height())), page.height());
    else
        size = QSize(page.width(), int(std::lround(double(picture.height()) * page.width() / picture.width())));
    const QRect target((page.width() - size.width()) / 2, (page.height() - size.height()) / 2, size.width(),
                       size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    return painter.end();  // the document is always ended
}

void TfrmCanvas::ConnectTiffImport()
{
    if (!frmTiffImport)
        return;
    // The hooks capture this, so they must not be called once the canvas is gone.
    TTiffImportBoard &b = frmTiffImport->BoardHooks;
    b.BoardSize = [this] { return size(); };
    b.BeforeImport = [this] {
        if (FBGScale != 1.0f)
            SetZoom(4);
        // Page numbers start at 1 and 0 means no current page, so there is nothing to cache then.
        // The zoom change comes first, so the bitmap it leaves is the one cached.
        if (FCurrNote != 0)
            MemBmpToCache(FCurrNote);
    };
    b.DrawLogo = [this](QImage &page) { DrawLogo(page); };
    b.ShowPage = [this](int n) {
        if (n > 0)
            SetCurrNote(n);
        LoadCurrNote();
    };
    b.Error = [this](const QString &msg) { DisplayMsg(msg, 16, 0); };
}
