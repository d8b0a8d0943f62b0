// A benchmark reporter that, after the usual console output, prints one
// table: time per call, pixels drawn, time per pixel, and each case's
// ratio to the baseline case named in its "vs" label. With repetitions a
// case's time is its fastest repetition: on a shared machine the slower
// ones measure the neighbours, not the code.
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
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            const double ns = r.GetAdjustedRealTime();  // time unit is ns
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
        std::printf("\n%-44s %12s %9s %9s  %s\n", "case", "ns/call", "pixels", "ns/pixel", "ratio");
        for (const Row& r : rows_) {
            const double ns = by_name_[r.name];
            std::printf("%-44s %12.0f %9.0f %9.3f", r.name.c_str(), ns, r.pixels, r.pixels > 0 ? ns / r.pixels : 0.0);
            auto base = by_name_.find(r.vs);
            if (!r.vs.empty() && base != by_name_.end())
                std::printf("  %.2f x %s", ns / base->second, r.vs.c_str());
            std::printf("\n");
        }
    }

private:
    struct Row {
        std::string name, vs;
        double pixels = 0;
        int64_t order = 0;
    };
    std::vector<Row> rows_;
    std::map<std::string, double> by_name_;  // fastest time per case
};

#endif
