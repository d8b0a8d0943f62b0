// A benchmark reporter that, after the usual console output, prints one
// table: time per call, pixels drawn, time per pixel, heap allocations per
// call, and each case's ratio to the cases named in its "vs" label (a
// comma-separated list). With repetitions a case's time is its fastest
// repetition: on a shared machine the slower ones measure the neighbours,
// not the code. Then the targets: each a case's ratio to another's, with a
// bar, and which of them miss.
#ifndef MXFONT_BENCH_TABLE_REPORTER_H
#define MXFONT_BENCH_TABLE_REPORTER_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

class TableReporter : public benchmark::ConsoleReporter {
public:
    // `name` within `limit` times `base`'s time (base empty: `name` makes
    // no heap allocation per call), in the group headed `group`.
    struct Target {
        std::string group, name, base;
        double limit;
    };
    void add_target(const Target& t) { targets_.push_back(t); }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            const double ns = r.GetAdjustedRealTime();  // time unit is ns
            auto allocs = r.counters.find("allocs");
            if (allocs != r.counters.end()) allocs_[name] = static_cast<double>(allocs->second);
            auto seen = by_name_.find(name);
            if (seen != by_name_.end()) {
                if (ns < seen->second) seen->second = ns;
                continue;
            }
            Row row;
            row.name = name;
            auto p = r.counters.find("pixels");
            row.pixels = p != r.counters.end() ? static_cast<double>(p->second) : 0;
            row.vs = r.report_label;
            row.order = r.family_index;
            rows_.push_back(row);
            by_name_[name] = ns;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // Registration order, whatever order the repetitions ran in.
        std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.order < b.order; });
        std::printf("\n%-44s %12s %9s %9s %7s  %s\n", "case", "ns/call", "pixels", "ns/pixel", "allocs", "ratio");
        for (const Row& r : rows_) {
            const double ns = by_name_[r.name];
            std::printf("%-44s %12.0f %9.0f %9.3f", r.name.c_str(), ns, r.pixels, r.pixels > 0 ? ns / r.pixels : 0.0);
            auto allocs = allocs_.find(r.name);
            if (allocs != allocs_.end()) std::printf(" %7.2f", allocs->second);
            else std::printf(" %7s", "");
            for (size_t from = 0; !r.vs.empty() && from <= r.vs.size();) {
                const size_t comma = std::min(r.vs.find(',', from), r.vs.size());
                const std::string vs = r.vs.substr(from, comma - from);
                auto base = by_name_.find(vs);
                if (base != by_name_.end()) std::printf("  %.2f x %s", ns / base->second, vs.c_str());
                from = comma + 1;
            }
            std::printf("\n");
        }
        print_targets();
    }

private:
    struct Row {
        std::string name, vs;
        double pixels = 0;
        int64_t order = 0;
    };

    // 0.1 x per mark, up to 4 x; '|' marks the limit.
    static std::string bar(double ratio, double limit) {
        std::string b;
        const int marks = std::min(40, static_cast<int>(ratio * 10 + 0.5)), at = static_cast<int>(limit * 10 + 0.5);
        for (int i = 0; i < std::max(marks, at); ++i) {
            if (i == at) b += '|';
            b += i < marks ? '#' : ' ';
        }
        if (marks <= at) b += '|';
        return b;
    }

    void print_targets() {
        if (targets_.empty()) return;
        std::printf("\ntargets: each case against its base; '#' is 0.1 x, '|' the limit\n");
        std::vector<std::string> missed;
        std::string group;
        int checked = 0;
        for (const Target& t : targets_) {
            auto at = by_name_.find(t.name);
            if (at == by_name_.end()) continue;  // not run (filtered out, or a level this processor lacks)
            if (t.group != group) std::printf("%s\n", (group = t.group).c_str());
            ++checked;
            bool ok;
            if (t.base.empty()) {
                auto allocs = allocs_.find(t.name);
                const double n = allocs != allocs_.end() ? allocs->second : 0;
                ok = n == 0;
                std::printf("  %-40s %6.2f allocations per call  %s\n", t.name.c_str(), n, ok ? "ok" : "MISS");
            } else {
                auto base = by_name_.find(t.base);
                if (base == by_name_.end()) {
                    --checked;
                    continue;
                }
                const double ratio = at->second / base->second;
                ok = ratio <= t.limit;
                std::printf("  %-40s %5.2f x %-28s %s %s\n", t.name.c_str(), ratio, t.base.c_str(),
                            bar(ratio, t.limit).c_str(), ok ? "ok" : "MISS");
            }
            if (!ok) missed.push_back(t.name + (t.base.empty() ? " (allocations)" : ""));
        }
        std::printf("%zu of %d targets missed", missed.size(), checked);
        for (size_t i = 0; i < missed.size(); ++i) std::printf("%s %s", i == 0 ? ":" : ",", missed[i].c_str());
        std::printf("\n");
    }

    std::vector<Row> rows_;
    std::map<std::string, double> by_name_;  // fastest time per case
    std::map<std::string, double> allocs_;   // heap allocations per call
    std::vector<Target> targets_;
};

#endif
