-- Makes history-v1.sqlite, a history as the version 1 schema left it:
--   sqlite3 tests/data/history-v1.sqlite < tests/data/history-v1.sql
PRAGMA page_size = 1024;
CREATE TABLE runs (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL, domain TEXT NOT NULL, speed INTEGER NOT NULL DEFAULT 0, service TEXT NOT NULL, ended_at INTEGER, outcome TEXT, reason TEXT);
CREATE TABLE pages (id INTEGER PRIMARY KEY, run_id INTEGER NOT NULL REFERENCES runs(id), page INTEGER NOT NULL, template TEXT NOT NULL, address TEXT NOT NULL, outcome TEXT NOT NULL, link_href TEXT, link_rel TEXT, robots TEXT, reason TEXT, shown_address TEXT, seen_at INTEGER NOT NULL);
CREATE INDEX pages_by_run ON pages (run_id, page);
PRAGMA user_version = 1;
INSERT INTO runs (id, started_at, domain, speed, service, ended_at, outcome) VALUES (1, 1000, 'example.com', 20, 'built-in', 9000, 'completed');
INSERT INTO pages (run_id, page, template, address, outcome, link_href, link_rel, robots, seen_at) VALUES
 (1, 1, 'https://a.test/{domain}', 'https://a.test/example.com', 'linked', 'http://example.com/', 'nofollow', NULL, 2000),
 (1, 2, 'https://b.test/{domain}', 'https://b.test/example.com', 'named', NULL, NULL, NULL, 3000),
 (1, 3, 'https://c.test/{domain}', 'https://c.test/example.com', 'not shown', NULL, NULL, NULL, 4000),
 (1, 4, 'https://d.test/{domain}', 'https://d.test/example.com', 'shown', NULL, NULL, NULL, 5000),
 (1, 5, 'https://a.test/{domain}', 'https://a.test/example.com', 'shown', NULL, NULL, NULL, 6000);
VACUUM;
