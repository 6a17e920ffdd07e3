// Prints what the independent reader mdb-reader (npm) sees in a Jet database, as JSON
// lines, so C++ tests can compare it with what they wrote.
//   node mdb_reader_rows.mjs FILE              -> one line: the user table names
//   node mdb_reader_rows.mjs FILE TABLE        -> a line of column names and types, then
//                                                 one line per row; a Date prints as its
//                                                 milliseconds since 1970, a Buffer as hex
import { readFileSync } from "node:fs";

const { default: MDBReader } = await import(
  new URL("../../scripts/node/node_modules/mdb-reader/lib/node/index.js", import.meta.url));

const [file, tableName] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file));
const out = (value) => process.stdout.write(JSON.stringify(value) + "\n");

if (tableName === undefined) {
  out(reader.getTableNames());
} else {
  const table = reader.getTable(tableName);
  const columns = table.getColumns();
  out(columns.map((c) => [c.name, c.type]));
  const names = columns.map((c) => c.name);
  const chunk = 100000;  // bounded memory for tables of millions of rows
  // Rows are counted by reading them, not taken from the table's stored row count.
  for (let offset = 0, got = chunk; got === chunk; offset += chunk) {
    const lines = [];
    const rows = table.getData({ rowOffset: offset, rowLimit: chunk });
    got = rows.length;
    for (const row of rows) {
      lines.push(JSON.stringify(names.map((n) => {
        const v = row[n];
        if (v instanceof Date) return v.getTime();
        if (Buffer.isBuffer(v)) return v.toString("hex");
        return v;
      })));
    }
    if (lines.length > 0) process.stdout.write(lines.join("\n") + "\n");
  }
}
