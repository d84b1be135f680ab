#pragma once
#include <QString>

// What is kept of one run's output. A listing is kept whole up to a bound; beyond it the run's
// output is useless (and the tool is stopped). For a job only what its outcome needs is kept:
// the last few KB and, before them, the lines that are not progress records.
class OutputKeeper {
public:
    enum class Mode { Whole, Outcome };

    // The most bytes of output a listing may have.
    static constexpr qsizetype kWholeLimitBytes = qsizetype(64) << 20;
    // What an outcome keeps at most, in characters: the tail and the lines before it.
    static constexpr qsizetype kTailChars = 16 * 1024;
    static constexpr qsizetype kLinesChars = 48 * 1024;

    explicit OutputKeeper(Mode mode = Mode::Whole) : mode(mode) {}

    // Adds one chunk, decoded from `bytes` bytes read.
    void Add(const QString& chunk, qsizetype bytes);
    // The output kept, in order.
    QString Text() const;
    // True when the output went past what is kept (a listing over its bound, or a job whose
    // middle was dropped).
    bool Truncated() const { return truncated; }
    // True when a listing went past kWholeLimitBytes.
    bool OverLimit() const { return overLimit; }
    // The most characters held at any moment of the run.
    qsizetype PeakChars() const { return peak; }

private:
    void dropFromTail(qsizetype count);

    Mode mode;
    QString kept;      // Whole: everything; Outcome: the tail
    QString lines;     // Outcome: lines dropped from the tail that were not progress records
    QString lineStart; // Outcome: the unfinished line at the front of the dropped text
    qsizetype bytesSeen = 0;
    qsizetype peak = 0;
    bool truncated = false;
    bool overLimit = false;
};
