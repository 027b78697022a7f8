-- Reports as received, what the processor derives from them, signatures and their counts,
-- debug files and the symbolisation cache, accounts, sessions and API tokens.
-- Times are Unix seconds; days are "YYYY-MM-DD" in UTC.

CREATE TABLE signatures (
  id {id},
  signature_hash TEXT NOT NULL UNIQUE,
  signature TEXT NOT NULL,
  title TEXT NOT NULL,
  exception_code TEXT NOT NULL,
  report_count {bigint} NOT NULL DEFAULT 0,
  first_seen {bigint},
  last_seen {bigint}
);
CREATE INDEX signatures_by_count ON signatures (report_count, id);

CREATE TABLE reports (
  id {id},
  archive_sha256 TEXT NOT NULL UNIQUE,
  archive_size {bigint} NOT NULL,
  received_at {bigint} NOT NULL,
  received_day TEXT NOT NULL,
  upload_name TEXT NOT NULL,
  raw_query TEXT NOT NULL,
  short_desc TEXT NOT NULL,
  attach_text TEXT NOT NULL,
  query_version TEXT NOT NULL,
  texts_not_gbk INTEGER NOT NULL DEFAULT 0,
  state TEXT NOT NULL DEFAULT 'new',
  lease_until {bigint} NOT NULL DEFAULT 0,
  processed_at {bigint},
  version TEXT NOT NULL DEFAULT '',
  exception_code TEXT NOT NULL DEFAULT '',
  crash_kind TEXT NOT NULL DEFAULT '',
  location TEXT NOT NULL DEFAULT '',
  comment TEXT NOT NULL DEFAULT '',
  signature_id {bigint} REFERENCES signatures (id),
  details TEXT NOT NULL DEFAULT '{}',
  problems TEXT NOT NULL DEFAULT ''
);
CREATE INDEX reports_by_signature ON reports (signature_id, id);
CREATE INDEX reports_by_signature_time ON reports (signature_id, received_at);
CREATE INDEX reports_by_version ON reports (version, id);
CREATE INDEX reports_to_process ON reports (state, lease_until);

CREATE TABLE frames (
  report_id {bigint} NOT NULL REFERENCES reports (id),
  position INTEGER NOT NULL,
  module TEXT,
  module_name TEXT,
  module_base {bigint},
  frame_offset {bigint},
  address {bigint},
  arguments TEXT NOT NULL DEFAULT '',
  own INTEGER NOT NULL DEFAULT 0,
  function TEXT,
  source_file TEXT,
  source_line INTEGER,
  inline_chain TEXT,
  PRIMARY KEY (report_id, position)
);

-- The modules of each report (its call stack's and, from the minidump, every loaded one), by
-- name, and its words in lower case: searches read these narrow tables, newest report first.
CREATE TABLE report_modules (
  module_name TEXT NOT NULL,
  report_id {bigint} NOT NULL REFERENCES reports (id),
  PRIMARY KEY (module_name, report_id)
);
CREATE INDEX report_modules_by_report ON report_modules (report_id);

CREATE TABLE report_search (
  report_id {bigint} PRIMARY KEY REFERENCES reports (id),
  words TEXT NOT NULL
);

CREATE TABLE signature_days (
  signature_id {bigint} NOT NULL REFERENCES signatures (id),
  day TEXT NOT NULL,
  version TEXT NOT NULL,
  reports {bigint} NOT NULL,
  PRIMARY KEY (signature_id, day, version)
);

CREATE TABLE symbol_files (
  id {id},
  version TEXT NOT NULL,
  image TEXT NOT NULL,
  file_sha256 TEXT NOT NULL,
  file_size {bigint} NOT NULL,
  link_time {bigint} NOT NULL,
  image_base {bigint} NOT NULL,
  uploaded_at {bigint} NOT NULL,
  uploaded_by TEXT NOT NULL,
  UNIQUE (version, image)
);

CREATE TABLE symbol_cache (
  file_sha256 TEXT NOT NULL,
  address {bigint} NOT NULL,
  chain TEXT NOT NULL,
  PRIMARY KEY (file_sha256, address)
);

CREATE TABLE accounts (
  id {id},
  name TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  created_at {bigint} NOT NULL,
  failed_logins INTEGER NOT NULL DEFAULT 0,
  locked_until {bigint} NOT NULL DEFAULT 0
);

CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  account_id {bigint} NOT NULL REFERENCES accounts (id),
  csrf_token TEXT NOT NULL,
  created_at {bigint} NOT NULL,
  expires_at {bigint} NOT NULL
);

CREATE TABLE api_tokens (
  token_hash TEXT PRIMARY KEY,
  account_id {bigint} NOT NULL REFERENCES accounts (id),
  created_at {bigint} NOT NULL,
  last_used {bigint}
);
