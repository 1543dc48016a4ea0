/*
 * Talks to the CUPS print server over one HTTP connection kept in http_. Connect opens it once,
 * and the methods that query the server return an empty or failing result while it is closed.
 * Queues asks for all printers with CUPS-Get-Printers and turns each attribute group of the
 * response into a TPrintQueue, resolving paper sizes through PaperForMedia. Submit creates a job,
 * streams a PDF into it and returns its id. JobState and Cancel later take that id together with
 * the queue name, and QueueStopped tells whether the queue of a pending job is stopped. Failures
 * come back as the text of the last CUPS error.
 */
#include "device/print_queues.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>

namespace {

// Connection timeout for httpConnect2, in milliseconds, so an absent server is given up after
// three seconds.
constexpr int kConnectMs = 3000;

// Turns a null C string from CUPS into empty text, so a missing value never reaches the
// std::string constructor.
std::string Text(const char* s) { return s ? s : ""; }

std::string PrinterUri(const std::string& queue) {
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    return uri;
}

// The first string of an attribute, or the empty text.
std::string FirstString(ipp_t* response, const char* name, ipp_tag_t tag) {
    // Searches the whole response, so with several groups the first match wins.
    ipp_attribute_t* a = ippFindAttribute(response, name, tag);
    return a ? Text(ippGetString(a, 0, nullptr)) : std::string();
}

}  // namespace

// Looks a PWG media name up in the CUPS PWG table and fills paper with its size in metres; it
// returns false for an unknown name or one without a size, and then leaves paper untouched.
bool PaperForMedia(const std::string& media, TPaperSize& paper) {
    pwg_media_t* m = pwgMediaForPWG(media.c_str());
    if (!m || m->width <= 0 || m->length <= 0) return false;
    paper.media = media;
    // The shown name is the table's PPD name when it has one, else the PWG name itself.
    paper.name = m->ppd ? m->ppd : media;
    // Hundredths of a millimetre.
    paper.width = m->width / 100000.0;
    // Example: a width of 21000 gives 21000 / 100000 = 0.21 m.
    paper.height = m->length / 100000.0;
    return true;
}

TPrintServer::~TPrintServer() {
    // Closes the connection only if Connect opened one.
    if (http_) httpClose(http_);
}

// The server name CUPS is configured to use, read from its client settings; no connection is
// needed.
std::string TPrintServer::ServerName() { return Text(cupsServer()); }

bool TPrintServer::Connect(std::string& error) {
    // An open connection is reused, so calling Connect again is cheap.
    if (http_) return true;
    // AF_UNSPEC allows any address family, the 1 makes the connection blocking, and the encryption
    // is the CUPS client default.
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
    if (!http_) {
        // On failure http_ stays null, so every later query returns its empty result.
        error = Text(cupsLastErrorString());
        return false;
    }
    return true;
}

std::vector<TPrintQueue> TPrintServer::Queues() {
    std::vector<TPrintQueue> queues;
    if (!http_) return queues;
    // Only these attributes are requested, which keeps the response small; the loop below ignores
    // any other name anyway.
    static const char* const wanted[] = {"printer-name",  "printer-info",  "printer-is-accepting-jobs",
                                         "media-supported", "media-default", "orientation-requested-default"};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t* response = cupsDoRequest(http_, request, "/");
    if (!response) return queues;
    // q gathers one printer's attributes; flush stores it only if it got a name and then starts a
    // fresh one, so a group without printer-name is dropped.
    TPrintQueue q;
    auto flush = [&] {
        if (!q.name.empty()) queues.push_back(std::move(q));
        q = TPrintQueue{};
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        // In an IPP response a nameless attribute separates groups, so it closes the current
        // printer.
        if (!name) {
            flush();
            continue;
        }
        // Skips the operation group (charset and language) that comes before the printer groups.
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER) continue;
        std::string n = name;
        if (n == "printer-name") q.name = Text(ippGetString(a, 0, nullptr));
        else if (n == "printer-info") q.info = Text(ippGetString(a, 0, nullptr));
        else if (n == "printer-is-accepting-jobs") q.accepting = ippGetBoolean(a, 0);
        else if (n == "media-default") q.defaultMedia = Text(ippGetString(a, 0, nullptr));
        else if (n == "orientation-requested-default")
            q.landscapeDefault = ippGetInteger(a, 0) == IPP_ORIENT_LANDSCAPE;
        else if (n == "media-supported")
            for (int i = 0; i < ippGetCount(a); ++i) {
                // Only media known to the PWG table reach papers; a name PaperForMedia rejects is
                // silently left out.
                TPaperSize paper;
                if (PaperForMedia(Text(ippGetString(a, i, nullptr)), paper)) q.papers.push_back(paper);
            }
    }
    // The last printer has no separator after it, so it is stored here.
    flush();
    ippDelete(response);
    // Asks the same connection for the default destination; an empty name marks no queue as
    // default.
    std::string def = Text(cupsGetDefault2(http_));
    for (TPrintQueue& queue : queues) queue.isDefault = !def.empty() && queue.name == def;
    // Moves the default queue to the front while keeping the server's order for the rest, so a
    // caller taking the first queue gets the default.
    std::stable_partition(queues.begin(), queues.end(), [](const TPrintQueue& x) { return x.isDefault; });
    return queues;
}

// Returns the new job id, or 0 with error set; without a connection it returns 0 and leaves error
// empty.
int TPrintServer::Submit(const std::string& queue, const std::string& title, const std::string& media,
                         const std::string& pdf, std::string& error) {
    if (!http_) return 0;
    int options = 0;
    cups_option_t* option = nullptr;
    // Without media the job carries no media option and the queue uses its own default.
    if (!media.empty()) options = cupsAddOption("media", media.c_str(), options, &option);
    int job = cupsCreateJob(http_, queue.c_str(), title.c_str(), options, option);
    cupsFreeOptions(options, option);
    if (job <= 0) {
        error = Text(cupsLastErrorString());
        return 0;
    }
    // The final argument 1 marks this as the job's only document; HTTP_STATUS_CONTINUE means the
    // server is ready for data.
    bool sent = cupsStartDocument(http_, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    // Sends 64 KiB chunks and stops at the first failed write; e.g. a 150000-byte PDF goes as
    // 65536, 65536 and 18928 bytes.
    for (size_t at = 0; sent && at < pdf.size(); at += 65536) {
        size_t n = std::min<size_t>(65536, pdf.size() - at);
        sent = cupsWriteRequestData(http_, pdf.data() + at, n) == HTTP_STATUS_CONTINUE;
    }
    // The document is finished even after a failed write, and any status above
    // IPP_STATUS_OK_EVENTS_COMPLETE counts as failure; the error text is taken before the cancel
    // call, which would replace the last error, and the job is cancelled so no partial document
    // stays queued.
    if (cupsFinishDocument(http_, queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE || !sent) {
        error = Text(cupsLastErrorString());
        cupsCancelJob2(http_, queue.c_str(), job, 0);
        return 0;
    }
    return job;
}

// Without a connection, or when the request fails, the job reads as Aborted and reason holds the
// CUPS error text.
TJobState TPrintServer::JobState(const std::string& queue, int job, std::string& reason) {
    if (!http_) return TJobState::Aborted;
    static const char* const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(queue).c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t* response = cupsDoRequest(http_, request, "/");
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        reason = Text(cupsLastErrorString());
        if (response) ippDelete(response);
        return TJobState::Aborted;
    }
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    // A response without job-state is read as pending, so the caller keeps asking.
    int value = state ? ippGetInteger(state, 0) : IPP_JSTATE_PENDING;
    // Processing, held and pending all map to Pending.
    TJobState result = value == IPP_JSTATE_COMPLETED  ? TJobState::Completed
                       : value == IPP_JSTATE_CANCELED ? TJobState::Cancelled
                       : value == IPP_JSTATE_ABORTED  ? TJobState::Aborted
                       : value == IPP_JSTATE_STOPPED  ? TJobState::Stopped
                                                      : TJobState::Pending;
    // reason is only touched for Cancelled, Aborted and Stopped; the printer's message is
    // preferred, else the state keywords are joined, e.g. "job-canceled-by-user,
    // job-completed-with-errors".
    if (result != TJobState::Pending && result != TJobState::Completed) {
        reason = FirstString(response, "job-printer-state-message", IPP_TAG_TEXT);
        if (reason.empty())
            if (ipp_attribute_t* why = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
                for (int i = 0; i < ippGetCount(why); ++i)
                    reason += (i ? ", " : "") + Text(ippGetString(why, i, nullptr));
            }
    }
    ippDelete(response);
    return result;
}

// True only when printer-state is stopped; message then holds the printer's state message,
// possibly empty. Without a connection or a response it returns false and leaves message alone.
bool TPrintServer::QueueStopped(const std::string& queue, std::string& message) {
    if (!http_) return false;
    static const char* const wanted[] = {"printer-state", "printer-state-message"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, PrinterUri(queue).c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t* response = cupsDoRequest(http_, request, "/");
    if (!response) return false;
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    bool stopped = state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
    if (stopped) message = FirstString(response, "printer-state-message", IPP_TAG_TEXT);
    ippDelete(response);
    return stopped;
}

// Cancels without purging the job; on a failing status it returns false with the CUPS error text.
bool TPrintServer::Cancel(const std::string& queue, int job, std::string& error) {
    if (!http_) return false;
    if (cupsCancelJob2(http_, queue.c_str(), job, 0) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        error = Text(cupsLastErrorString());
        return false;
    }
    return true;
}
