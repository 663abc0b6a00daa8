-- Sample data for the example report (sample.tlp) and the engine's tests.
-- Rebuild sample.sqlite with:  sqlite3 sample.sqlite < sample.sql
DROP VIEW IF EXISTS customer_orders;
DROP TABLE IF EXISTS orders;
DROP TABLE IF EXISTS customers;

CREATE TABLE customers (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    city TEXT,
    since DATE,
    credit REAL
);

CREATE TABLE orders (
    id INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    ordered DATE,
    item VARCHAR(60),
    quantity INTEGER,
    amount NUMERIC(10, 2),
    paid BOOLEAN
);

INSERT INTO customers VALUES
    (1, 'Bäckerei Lindner', 'Bremen', '2019-03-01', 2500.0),
    (2, 'Hofladen Sommer', 'Celle', '2020-07-15', 1200.0),
    (3, 'Kaffeerösterei Braun', 'Lüneburg', '2018-11-30', 5000.0),
    (4, 'Weinhandel Aust', 'Verden', '2021-01-10', 800.0);

INSERT INTO orders VALUES
    (1, 1, '2024-01-08', 'Roggenmehl 25 kg', 12, 214.80, 1),
    (2, 1, '2024-02-12', 'Hefe 1 kg', 30, 96.00, 1),
    (3, 2, '2024-01-22', 'Apfelkisten', 40, 180.00, 0),
    (4, 3, '2024-03-03', 'Rohkaffee Brasil 60 kg', 2, 1140.00, 1),
    (5, 3, '2024-03-28', 'Papierbeutel 500 Stück', 4, 88.40, 1),
    (6, 3, '2024-04-15', 'Rohkaffee Kenia 60 kg', 1, 690.00, 0),
    (7, 4, '2024-02-01', 'Weinkartons', 25, 137.50, 1);

CREATE VIEW customer_orders AS
    SELECT c.name AS customer, c.city, o.ordered, o.item, o.quantity, o.amount, o.paid
    FROM orders o JOIN customers c ON c.id = o.customer_id;
