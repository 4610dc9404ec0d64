#pragma once

class QDBusConnection;

// The end of the application's process once its event loop has returned.
namespace ProcessEnd {

// Waits for the file writes under way on any thread to finish (later ones are refused), delivers
// what the bus connections named by deliverBeforeTheEnd() still hold, flushes the standard streams
// and ends the process with `status`, skipping the teardown a return from main would run. Every
// long-lived object lives until the process ends and holds nothing the system does not reclaim by
// itself (threads, bus connections and the names on them, windows, descriptors), while the
// teardown waits on what the program no longer needs: the application object joins thread pools
// whose jobs may sit in a call with a timeout, worker queues finish their jobs, and loaded
// libraries join their own threads in their exit handlers.
[[noreturn]] void now(int status);

// A connection whose sent messages must reach the bus before the process ends: the reply to the
// menu click that quits the program is still queued when the event loop returns, and a peer whose
// call loses its reply reports an error.
void deliverBeforeTheEnd(const QDBusConnection& bus);

}  // namespace ProcessEnd
