/*
 * Implements the single process-wide printer reached through Printer(). Each document between
 * BeginDoc and EndDoc is drawn through a TCanvas onto a cairo PDF surface. The surface writes
 * either to a file on disk or into a memory buffer that EndDoc then submits to a CUPS queue
 * through a TPrintServer. ChooseTarget picks the destination per document from the environment, a
 * set file name and the server's answer, and leaves a note_ text saying what was chosen. After
 * submission the job id stays in job_, and Printing, WaitForJob and Poll ask the server about it
 * until it ends, recording failure_ or held_.
 */
#include "device/printer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/classes.h"
#include "platform/files.h"
#include "platform/forms.h"
#include "platform/sysutils.h"
#include "platform/scope_exit.h"

namespace {
// Metres per inch; lengths are kept in metres and turned into pixels or points through it.
constexpr double kInch = 0.0254;
constexpr double kPointsPerInch = 72.0;
// A blank sheet is still a sheet: a white speck keeps the page in the file.
void MarkSheet(cairo_surface_t* s) {
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // A 0.01 by 0.01 point square in white, too small and pale to show on paper.
    cairo_rectangle(cr, 0, 0, 0.01, 0.01);
    cairo_fill(cr);
    cairo_destroy(cr);
}

// Cairo's output into the job's file; a failed write is cairo's write error.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    try {
        // Errors of WriteBuffer arrive as exceptions; they must not pass through cairo's C code,
        // so every one becomes a cairo write error.
        static_cast<TReplacingFileStream*>(closure)->WriteBuffer(data, length);
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

// Cairo's output into the document of a queue job.
cairo_status_t WriteToString(void* closure, const unsigned char* data, unsigned int length) {
    try {
        // append may throw when memory runs out on a large document; that is reported to cairo as
        // a write error too.
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

// How often a printing job's state is asked for at most.
constexpr auto kPollEvery = std::chrono::milliseconds(100);
}  // namespace

// A non-empty SUITE_PRINT_FILE sets the file name and makes every document go to that file;
// otherwise the file is "print.pdf".
TPrinter::TPrinter() {
    const char* env = std::getenv("SUITE_PRINT_FILE");
    envFile_ = env && *env;
    fileName_ = envFile_ ? env : "print.pdf";
    // The paper the printer holds: "A4" or "A3", "L" behind for landscape.
    if (const char* paper = std::getenv("SUITE_PRINT_PAPER")) {
        std::string p(paper);
        // Example: "A4L" is landscape, p becomes "A4", w and h become 0.210 and 0.297 and are
        // swapped to 0.297 by 0.210.
        bool landscape = p.size() == 3 && (p[2] == 'L' || p[2] == 'l');
        if (landscape) p.pop_back();
        double w = 0, h = 0;
        if (p == "A4" || p == "a4") w = 0.210, h = 0.297;
        else if (p == "A3" || p == "a3") w = 0.297, h = 0.420;
        if (landscape) std::swap(w, h);
        // Any other value leaves w and h at zero, which SetPaperSize ignores, so the built-in
        // paper stays.
        SetPaperSize(w, h);
    }
}

// Only an open document is aborted here; its surface is closed before the object goes away.
TPrinter::~TPrinter() {
    // A job the server has stays there.
    if (surface_) Abort();
}

// An explicitly set file makes ChooseTarget print to it even when a server and queues are there.
void TPrinter::SetFileName(std::string f) {
    fileName_ = std::move(f);
    fileSet_ = true;
}

// Clears fileSet_, so the next document tries the server again; an empty queue means the server's
// first queue, empty media the queue's default, and an unset landscape the queue's default
// orientation.
void TPrinter::SetQueue(std::string queue, std::string media, std::optional<bool> landscape) {
    queue_ = std::move(queue);
    media_ = std::move(media);
    landscape_ = landscape;
    fileSet_ = false;
}

// Opens a fresh connection for each call; a server that does not answer gives an empty list.
std::vector<TPrintQueue> TPrinter::Queues() {
    TPrintServer server;
    std::string error;
    if (!server.Connect(error)) return {};
    return server.Queues();
}

// "PDF" whenever the last chosen target was a file.
std::string TPrinter::PrinterName() const { return toQueue_ ? FromOsName(jobQueue_) : std::string("PDF"); }

// Non-positive sizes are ignored, keeping the previous paper.
void TPrinter::SetPaperSize(double widthMetres, double heightMetres) {
    if (widthMetres > 0 && heightMetres > 0) {
        paperW_ = widthMetres;
        paperH_ = heightMetres;
    }
}

void TPrinter::SetResolution(int dpi) {
    if (dpi > 0) dpi_ = dpi;
}

// During a document the job's fixed paper and dpi count, otherwise the set ones; e.g. 0.210 m at
// 300 dpi is 0.210 / 0.0254 * 300 = 2480.3, rounded to 2480 pixels.
int TPrinter::PageWidth() const {
    double w = surface_ ? jobW_ : paperW_;
    int dpi = surface_ ? jobDpi_ : dpi_;
    return static_cast<int>(std::lround(w / kInch * dpi));
}

// Example: 0.297 m at 300 dpi is 3507.9, rounded to 3508 pixels.
int TPrinter::PageHeight() const {
    double h = surface_ ? jobH_ : paperH_;
    int dpi = surface_ ? jobDpi_ : dpi_;
    return static_cast<int>(std::lround(h / kInch * dpi));
}

// The queue or the file of the next job and its paper.
void TPrinter::ChooseTarget(double& w, double& h) {
    // Starts from file output with no server, so every early return below leaves a complete file
    // target.
    toQueue_ = false;
    server_.reset();
    // jobFile_, when set, is a file name for the next document only; BeginDoc clears it after this
    // call.
    docFile_ = jobFile_.empty() ? fileName_ : jobFile_;
    std::string file = "\"" + FromOsName(docFile_) + "\"";
    // A file set in any of these ways is used without asking the server; the suffix names the
    // environment variable only when it alone caused this.
    if (envFile_ || fileSet_ || !jobFile_.empty()) {
        note_ = Cz("Tisk do souboru ") + file + (envFile_ && !fileSet_ && jobFile_.empty() ? " ($SUITE_PRINT_FILE)" : "");
        return;
    }
    auto server = std::make_unique<TPrintServer>();
    std::string error;
    if (!server->Connect(error)) {
        note_ = Cz("Tisk do souboru ") + file + Cz(": tiskový server ") + FromOsName(TPrintServer::ServerName()) +
                Cz(" neodpovídá");
        return;
    }
    std::vector<TPrintQueue> queues = server->Queues();
    if (queues.empty()) {
        note_ = Cz("Tisk do souboru ") + file + Cz(": tiskový server nemá žádnou tiskárnu");
        return;
    }
    // Without a chosen queue the first one is taken, which Queues puts first when it is the
    // default.
    auto queue = queues.begin();
    if (!queue_.empty()) {
        queue = std::find_if(queues.begin(), queues.end(), [&](const TPrintQueue& q) { return q.name == queue_; });
        // A chosen queue that the server no longer has is an error, not a reason to print
        // elsewhere.
        if (queue == queues.end())
            throw EFCreateError(Cz("Tiskárna \"") + FromOsName(queue_) + Cz("\" není na tiskovém serveru"));
    }
    std::string media = queue->defaultMedia;
    // The chosen media is used only if the queue lists it or lists no known paper; e.g. A3 chosen
    // for a queue listing only A4 falls back to the queue's default.
    if (!media_.empty() &&
        (queue->papers.empty() ||
         std::any_of(queue->papers.begin(), queue->papers.end(), [&](const TPaperSize& p) { return p.media == media_; })))
        media = media_;
    TPaperSize paper;
    // Media unknown to the PWG table keeps the paper passed in by BeginDoc.
    if (PaperForMedia(media, paper)) {
        w = paper.width;
        h = paper.height;
        if (landscape_.value_or(queue->landscapeDefault)) std::swap(w, h);
    }
    toQueue_ = true;
    jobQueue_ = queue->name;
    jobMedia_ = media;
    // The connection is kept for Submit and for polling the job.
    server_ = std::move(server);
    note_ = Cz("Tisk na tiskárnu \"") + FromOsName(jobQueue_) + "\"";
}

void TPrinter::BeginDoc() {
    // An open document is ended first, which may throw.
    if (surface_) EndDoc();
    job_ = 0;
    failure_.clear();
    held_ = false;
    double w = paperW_, h = paperH_;
    {
        // The scope exit clears jobFile_ even when ChooseTarget throws, so a one-off file name
        // never reaches a later document.
        auto forget = MakeScopeExit([this] { jobFile_.clear(); });
        ChooseTarget(w, h);
    }
    jobW_ = w;
    jobH_ = h;
    // Size and resolution are frozen for the job, so SetPaperSize or SetResolution during a
    // document do not change its pages.
    jobDpi_ = dpi_;
    // Cairo wants points; 0.210 m is 0.210 / 0.0254 * 72 = 595.3 points.
    double wPt = jobW_ / kInch * kPointsPerInch;
    double hPt = jobH_ / kInch * kPointsPerInch;
    cairo_surface_t* s = nullptr;
    if (toQueue_) {
        pdf_.clear();
        s = cairo_pdf_surface_create_for_stream(&WriteToString, &pdf_, wPt, hPt);
    } else {
        try {
            file_ = std::make_unique<TReplacingFileStream>(FromOsName(docFile_));
        } catch (const Exception&) {
            throw EFCreateError("Cannot create the print file " + docFile_);
        }
        s = cairo_pdf_surface_create_for_stream(&WriteToFile, file_.get(), wPt, hPt);
    }
    // A failing create gives an error surface rather than null, so its status is checked and the
    // surface must still be destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        file_.reset();
        throw EFCreateError("Cannot create the print file " + docFile_);
    }
    // Plain page objects, so that readers without object streams can count the pages.
    cairo_pdf_surface_restrict_to_version(s, CAIRO_PDF_VERSION_1_4);
    if (!title_.empty()) cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, ToUtf8(title_).c_str());
    surface_ = s;
    aborted_ = false;
    page_ = 1;
    // kPointsPerInch / jobDpi_ is the points per pixel, e.g. 72 / 300 = 0.24.
    canvas_ = new TCanvas(surface_, PageWidth(), PageHeight(), kPointsPerInch / jobDpi_, jobDpi_);
}

void TPrinter::NewPage() {
    // Without an open document this does nothing.
    if (!surface_) return;
    // The canvas of the finished page is deleted before the page is shown; the next one has the
    // same size.
    delete canvas_;
    MarkSheet(surface_);
    cairo_surface_show_page(surface_);
    ++page_;
    canvas_ = new TCanvas(surface_, PageWidth(), PageHeight(), kPointsPerInch / jobDpi_, jobDpi_);
}

// Whether the whole document was written.
bool TPrinter::Close() {
    // The canvas goes before the surface it draws on is finished and destroyed; finishing writes
    // the rest of the PDF through the write callback, so write errors show in the status.
    delete canvas_;
    canvas_ = nullptr;
    MarkSheet(surface_);
    cairo_surface_finish(surface_);
    bool written = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return written;
}

void TPrinter::EndDoc() {
    if (!surface_) return;
    bool written = Close();
    if (toQueue_) {
        // The buffer is taken out and emptied before any throw, so a failed job does not keep the
        // document in memory.
        std::string pdf = std::move(pdf_);
        pdf_.clear();
        if (!written) throw EFCreateError("Cannot write the print job");
        // Without a title of its own, the job is named after the application.
        std::string title = title_.empty() ? Application().Title() : title_;
        std::string error;
        job_ = server_->Submit(jobQueue_, ToUtf8(title), jobMedia_, pdf, error);
        if (!job_) throw EFCreateError(FromOsName(error));
        // Resetting the last poll time lets the first Poll ask at once.
        polled_ = {};
        return;
    }
    // The stream moves into a local so it is released on every path; it is committed only when
    // cairo wrote everything.
    std::unique_ptr<TReplacingFileStream> file = std::move(file_);
    try {
        if (written) file->Commit();
    } catch (const Exception&) {
        written = false;
    }
    if (!written) throw EFCreateError("Cannot write the print file " + docFile_);
}

// An open document is closed and its output dropped; otherwise a job still printing is cancelled,
// ignoring any error, and marked aborted.
void TPrinter::Abort() {
    if (surface_) {
        Close();
        file_.reset();
        pdf_.clear();
        aborted_ = true;
        page_ = 0;
        return;
    }
    if (job_ && Printing()) {
        std::string error;
        server_->Cancel(jobQueue_, job_, error);
        job_ = 0;
        aborted_ = true;
    }
}

// Asks the server how the job stands (not more often than kPollEvery unless now).
void TPrinter::Poll(bool now) const {
    // Nothing to ask when no job is tracked or the target was a file.
    if (!job_ || !server_) return;
    auto t = std::chrono::steady_clock::now();
    if (!now && t - polled_ < kPollEvery) return;
    polled_ = t;
    std::string reason;
    TJobState state = server_->JobState(jobQueue_, job_, reason);
    // A pending job counts as held only while its queue is stopped, with the printer's message as
    // heldReason_.
    held_ = false;
    if (state == TJobState::Pending) {
        heldReason_.clear();
        held_ = server_->QueueStopped(jobQueue_, heldReason_);
        return;
    }
    // Any ended state other than Completed records a failure, and job_ = 0 ends tracking.
    if (state != TJobState::Completed) failure_ = reason.empty() ? std::string("job aborted") : reason;
    job_ = 0;
}

// An open document counts as printing; otherwise the job is polled, at most every kPollEvery.
bool TPrinter::Printing() const {
    if (surface_) return true;
    Poll(false);
    return job_ != 0;
}

// Polls at each step, sleeping the shorter of kPollEvery and the time left; e.g. 1000 ms gives
// about ten polls. Returns whether the job still runs.
bool TPrinter::WaitForJob(int milliseconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    Poll(true);
    while (job_ && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kPollEvery, until - std::chrono::steady_clock::now()));
        Poll(true);
    }
    return Printing();
}

// Built on first call, so the environment variables are read once.
TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}
