/*
 * Carries HTTP requests from the main thread to one libcurl worker and back. Send puts a job in
 * the queue, or straight among the finished ones when its link is refused. Run takes queued jobs
 * one at a time, lets Perform fill in the answer and moves them to the finished list, which
 * PollInput empties, running the callbacks. The mutex guards both lists and the in-flight count;
 * while a transfer runs, the request's fields belong to the worker, so callers should wait for
 * done() before reading them.
 */
#include "engine/platform/WebRequest.h"

#include "engine/core/Log.h"

#include <atomic>
#include <curl/curl.h>

namespace engine {

namespace {

// Shared by the whole process and read from both threads: IsAllowedURL checks it in Send, and
// Perform checks it again when the transfer starts.
std::atomic<bool> g_allowLoopbackHttp{false};

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// What the curl callbacks get as their user pointer. `oversize` lets Perform tell a body cut off
// by Receive from other write errors.
struct Transfer {
    WebRequest* request;
    const std::atomic<bool>* stop;
    bool oversize = false;
};

size_t Receive(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    // Checked before the bytes are added, so `received` does not grow past maxBytes; an answer of
    // exactly maxBytes is accepted.
    if (t->request->received.size() + bytes > t->request->maxBytes) {
        t->oversize = true;
        return 0; // aborts the transfer
    }
    t->request->received.insert(t->request->received.end(), data, data + bytes);
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes libcurl abort the transfer, so shutdown need not wait for the full
    // timeout.
    return static_cast<Transfer*>(user)->stop->load() ? 1 : 0;
}

} // namespace

WebRequests::WebRequests() {
    static std::once_flag global;
    // The global setup must happen once per process, however many WebRequests objects are made,
    // and before the worker uses curl.
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    worker_ = std::thread([this] { Run(); });
}

WebRequests::~WebRequests() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker cannot miss it between testing its wait condition and
        // going to sleep.
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

WebRequests& WebRequests::Get() {
    Engine& e = Engine::Current();
    if (WebRequests* s = e.GetSystem<WebRequests>()) return *s;
    return e.AddSystem<WebRequests>();
}

void WebRequests::AllowPlainHttpToLoopback(bool allow) { g_allowLoopbackHttp = allow; }

bool WebRequests::IsAllowedURL(std::string_view url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    std::string_view rest;
    if (StartsWith(url, "https://"))
        rest = url.substr(8);
    else if (g_allowLoopbackHttp && StartsWith(url, "http://127.0.0.1:"))
        rest = url.substr(7);
    else
        return false;
    // A host before the path, and no user name that could make the host something else.
    size_t end = rest.find('/');
    std::string_view authority = rest.substr(0, end);
    return !authority.empty() && authority.find('@') == std::string_view::npos;
}

std::shared_ptr<WebRequest> WebRequests::Send(WebRequest request, Callback done) {
    auto shared = std::make_shared<WebRequest>(std::move(request));
    Job job{shared, std::move(done)};
    if (!IsAllowedURL(shared->url)) {
        shared->networkError = true;
        shared->error = "refused: only https links are sent (" + shared->url + ")";
        job.refused = true;
    }
    {
        std::lock_guard lock(mutex_);
        // A refused job skips the worker but still goes through PollInput, so its callback does
        // not run inside Send.
        if (job.refused)
            finished_.push_back(std::move(job));
        else
            queue_.push_back(std::move(job));
        ++inFlight_;
    }
    wake_.notify_one();
    return shared;
}

size_t WebRequests::Pending() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

void WebRequests::PollInput() {
    std::vector<Job> ready;
    {
        std::lock_guard lock(mutex_);
        // Taking the list under the lock and running callbacks after it is released lets a
        // callback call Send or Pending without deadlock. A request refused during this loop waits
        // for the next PollInput.
        ready.swap(finished_);
        inFlight_ -= ready.size();
    }
    for (Job& job : ready) {
        job.request->done_ = true;
        if (job.request->networkError || job.request->httpError)
            Log::Warning("web request ", job.request->method, " ", job.request->url, " failed: ", job.request->error);
        if (job.done) job.done(*job.request);
    }
}

void WebRequests::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            // Stopping comes before the queue, so requests still waiting at shutdown are dropped
            // without a callback.
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the lock, so Send and PollInput are not held up by a slow transfer.
        Perform(*job.request, stop_);
        std::lock_guard lock(mutex_);
        finished_.push_back(std::move(job));
    }
}

void WebRequests::Perform(WebRequest& r, const std::atomic<bool>& stop) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.networkError = true;
        r.error = "libcurl could not start";
        return;
    }
    Transfer transfer{&r, &stop};
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const std::string& h : r.headers)
        headers = curl_slist_append(headers, h.c_str());
    const char* protocols = g_allowLoopbackHttp ? "http,https" : "https";
    curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which do not mix with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // 20.0 seconds becomes 20000 ms. Zero means no time limit to libcurl.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(r.timeoutSeconds * 1000.0));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    // Stops early when the server announces a length that is too large; Receive covers answers
    // with no announced length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (r.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy this body, so `r` must stay unchanged until the transfer ends. The
        // explicit size lets it hold NUL bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    } else if (r.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, r.method.c_str());
    }
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    if (code != CURLE_OK) {
        r.networkError = true;
        r.error = transfer.oversize || code == CURLE_FILESIZE_EXCEEDED
                      ? "the answer is larger than " + std::to_string(r.maxBytes) + " bytes"
                      : std::string(curl_easy_strerror(code)) + (errorText[0] ? std::string(": ") + errorText : "");
        // A partial body is dropped, whereas an answer with a failing HTTP status keeps its body
        // for the caller to read.
        r.received.clear();
    } else if (r.status < 200 || r.status >= 300) {
        // Redirects are not followed: the link in the settings is the one to use.
        r.httpError = true;
        r.error = "HTTP status " + std::to_string(r.status);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
}

} // namespace engine
