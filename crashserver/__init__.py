"""The crash server: receives Tellback's reports, stores them durably, symbolises and groups
them, and shows them to the publisher on a private dashboard with a JSON API beside it.

Areas, one module each: collector (the upload path), processor (what is derived from stored
reports), symbols (debug files and addr2line), dashboard and api (what is shown), accounts
(logins, sessions, tokens), storage (SQLite and PostgreSQL). `create_app` in app.py builds the
WSGI application; `serve` runs it.
"""
