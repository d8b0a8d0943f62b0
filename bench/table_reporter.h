// A benchmark reporter that, after the usual console output, prints one
// table: time per call, pixels drawn, time per pixel, and each case's
// ratio to the baseline case named in its "vs" label.
#ifndef MXFONT_BENCH_TABLE_REPORTER_H
#define MXFONT_BENCH_TABLE_REPORTER_H

#include <benchmark/benchmark.h>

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
            Row row;
            row.name = r.benchmark_name();
            row.ns = r.GetAdjustedRealTime();  // time unit is ns
            auto p = r.counters.find("pixels");
            row.pixels = p != r.counters.end() ? static_cast<double>(p->second) : 0;
            row.vs = r.report_label;
            rows_.push_back(row);
            by_name_[row.name] = row.ns;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %12s %9s %9s  %s\n", "case", "ns/call", "pixels", "ns/pixel", "ratio");
        for (const Row& r : rows_) {
            std::printf("%-44s %12.0f %9.0f %9.3f", r.name.c_str(), r.ns, r.pixels,
                        r.pixels > 0 ? r.ns / r.pixels : 0.0);
            auto base = by_name_.find(r.vs);
            if (!r.vs.empty() && base != by_name_.end())
                std::printf("  %.2f x %s", r.ns / base->second, r.vs.c_str());
            std::printf("\n");
        }
    }

private:
    struct Row {
        std::string name, vs;
        double ns = 0, pixels = 0;
    };
    std::vector<Row> rows_;
    std::map<std::string, double> by_name_;
};

#endif
