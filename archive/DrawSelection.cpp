/*
 * Chooses which draws of an archive count and takes the figures over them in one reading.
 * readFigures receives the draws in order from readDraws, puts them in a log if there is one, and
 * passes those in range to a StatisticsBuilder; for the last N it counts from the log afterwards.
 * DaysBetween carries state from draw to draw, so it must be given them in archive order.
 */
#include "DrawSelection.h"

#include "StatisticsBuilder.h"

namespace stats {

// An undated draw lies after the dated one before it and before the one after it: it may be in
// the range when that stretch of days meets it.
bool DaysBetween::take(std::optional<dates::Day> day) {
    if (!day) {
        ++pending_;
        return false;
    }
    // With `since` 2005/05/04, two undated draws between 05/01 and 05/07 may be in range and are
    // counted; between 05/01 and 05/03 they cannot be. Before the first dated draw there is no
    // lower bound, hence the test for ymd 0.
    if (pending_ > 0 && (!until_ || before_.ymd == 0 || before_ <= *until_) &&
        (!since_ || *day >= *since_))
        leftOut_ += pending_;
    pending_ = 0;
    before_ = *day;
    return (!since_ || *day >= *since_) && (!until_ || *day <= *until_);
}

std::uint64_t DaysBetween::undatedLeftOut() const {
    // Undated draws at the end have no later date to bound them, so only `until` can rule them
    // out.
    return leftOut_ +
           (pending_ > 0 && (!until_ || before_.ymd == 0 || before_ <= *until_) ? pending_ : 0);
}

DatedDraws drawsBetween(const dates::DrawDates& dates, std::optional<dates::Day> since,
                        std::optional<dates::Day> until) {
    DatedDraws chosen;
    DaysBetween between(since, until);
    for (std::uint64_t d = 1; d <= dates.draws(); ++d)
        if (between.take(dates.day(d)))
            chosen.draws.push_back(d);
    chosen.undatedLeftOut = between.undatedLeftOut();
    return chosen;
}

Figures readFigures(const std::string& path, const Options& options, const DrawRange& range,
                    dates::DrawDates& dates, DrawLog* keep) {
    Figures figures;
    StatisticsBuilder builder(options);
    // The last N need the archive's end to be known: they are kept until then, and only they.
    DrawLog last(static_cast<std::size_t>(range.lastDraws));
    // A caller's own log serves for the last N as well, so the draws are not stored twice.
    DrawLog* const log = range.lastDraws > 0 && !keep ? &last : keep;
    DaysBetween between(range.since, range.until);
    figures.reading =
        readDraws(path, dates, [&](const DrawNumbers& draw, std::uint64_t d, int records) {
            if (log)
                log->addDraw(draw, records);
            ++figures.draws;
            if (range.byDate()) {
                // Only whole draws have a date.
                if (records < archive::kRecordsPerDraw || !between.take(dates.day(d)))
                    return;
                figures.takenDraws.push_back(d);
            }
            if (range.lastDraws == 0)
                builder.addDraw(draw, d, records);
        });
    if (range.lastDraws > 0) {
        Options lastOnes = options;
        lastOnes.lastDraws = range.lastDraws;
        figures.statistics = log->statistics(lastOnes);
    } else {
        figures.statistics = builder.finish();
        figures.statistics.records = figures.reading.records;
        // When no draw falls between the dates, this is one past the archive's last: 5201 after
        // 5200 draws.
        figures.statistics.firstDraw =
            range.byDate() ? (figures.taken() > 0 ? figures.firstTaken() : figures.draws + 1) : 1;
    }
    figures.undatedLeftOut = between.undatedLeftOut();
    // A reading that fails partway still returns its figures, with the reason beside them and in
    // the caller's log.
    if (figures.reading.failure) {
        figures.statistics.failure = figures.reading.failure->what();
        if (keep)
            keep->failure = figures.statistics.failure;
    }
    return figures;
}

DrawLog readDrawLog(const std::string& path, dates::DrawDates& dates,
                    std::optional<Options> counted) {
    DrawLog log;
    if (counted && counted->lastDraws == 0) {
        // An empty DrawRange takes every draw, so the log fills and the figures are counted on the
        // same pass.
        Figures figures = readFigures(path, *counted, DrawRange{}, dates, &log);
        log.counted_.emplace(*counted, std::move(figures.statistics));
        return log;
    }
    const Reading reading =
        readDraws(path, dates, [&](const DrawNumbers& draw, std::uint64_t, int records) {
            log.addDraw(draw, records);
        });
    if (reading.failure)
        log.failure = reading.failure->what();
    return log;
}

} // namespace stats
