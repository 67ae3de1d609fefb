#pragma once

#include <atomic>
#include <functional>

/**
 * How far a job running on another thread has come, counted in steps that its stages add as
 * they learn of them (the sheets to draw, the pages to read), and whether it was asked to
 * stop. Every stage polls isCancelled() between its steps. Safe to use from any thread.
 */
class JobSteps
{
public:
    /** Told on the thread that took a step, with the steps done and the steps known so far. */
    using Listener = std::function<void(int done, int total)>;

    explicit JobSteps(Listener listener = Listener());

    /** \a steps more steps are to come. */
    void addSteps(int steps);
    /** \a steps more steps are done; tells the listener. */
    void advance(int steps = 1);
    int done() const { return finished.load(); }
    int total() const { return known.load(); }

    /** Asks every stage to stop before its next step. */
    void cancel() { cancelled.store(true); }
    bool isCancelled() const { return cancelled.load(); }

private:
    Listener listener;
    std::atomic<int> finished {0};
    std::atomic<int> known {0};
    std::atomic<bool> cancelled {false};
};
