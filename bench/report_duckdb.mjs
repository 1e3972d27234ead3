// DuckDB's way to what kristall-report computes from a runs and a steps table, as a data
// scientist would write it: read both, then each setting's summary over its runs and its mean
// curve with its spread at every step. Takes the tables plain, gzip or zstd.
//
// Usage: node report_duckdb.mjs RUNS STEPS   (with @duckdb/node-api installed beside it)

import { DuckDBInstance } from "@duckdb/node-api";

const [runs, steps] = process.argv.slice(2);
const compressionOf = (path) =>
    path.endsWith(".zst") ? "zstd" : path.endsWith(".gz") ? "gzip" : "none";
const read = (path) =>
    `read_csv('${path.replaceAll("'", "''")}', header = true, ` +
    `compression = '${compressionOf(path)}')`;

const instance = await DuckDBInstance.create(":memory:");
const connection = await instance.connect();
const summary = await connection.runAndReadAll(`
    SELECT speed, crystals, pause, count(DISTINCT seed) AS fields, count(*) AS runs,
           sum(finished) AS finished,
           avg(steps), stddev_samp(steps), avg(seeded), stddev_samp(seeded),
           avg(mean_area), stddev_samp(mean_area), count(avrami_n) AS avrami_fits,
           avg(avrami_n), stddev_samp(avrami_n), avg(avrami_k), stddev_samp(avrami_k)
    FROM ${read(runs)} GROUP BY speed, crystals, pause ORDER BY speed, crystals, pause`);
const curves = await connection.runAndReadAll(`
    SELECT speed, crystals, pause, step, avg(cells / 250000.0) AS mean,
           stddev_samp(cells / 250000.0) AS sd
    FROM ${read(steps)} GROUP BY speed, crystals, pause, step
    ORDER BY speed, crystals, pause, step`);
console.log(`${curves.getRows().length} curve points, ${summary.getRows().length} settings`);
