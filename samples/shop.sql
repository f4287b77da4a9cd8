-- The sample database "Shop": the same catalogue as samples/shop.json.
-- Run with sqlcmd on a test server:  sqlcmd -S host -i samples/shop.sql
CREATE DATABASE Shop;
GO
USE Shop;
GO
CREATE SCHEMA audit;
GO
CREATE SCHEMA sales;
GO
CREATE TYPE dbo.Phone FROM varchar(20) NULL;
GO

CREATE TABLE dbo.Customers (
    Id int NOT NULL CONSTRAINT PK_Customers PRIMARY KEY,
    Name nvarchar(100) NOT NULL,
    Email varchar(255) NULL CONSTRAINT UQ_Customers_Email UNIQUE,
    Phone dbo.Phone NULL,
    CreatedAt datetime2 NOT NULL DEFAULT (sysdatetime()),
    IsActive bit NOT NULL DEFAULT ((1)),
    Notes nvarchar(max) NULL
);
CREATE TABLE dbo.Orders (
    Id int NOT NULL CONSTRAINT PK_Orders PRIMARY KEY,
    CustomerId int NOT NULL CONSTRAINT FK_Orders_Customers REFERENCES dbo.Customers (Id),
    OrderDate datetime NOT NULL DEFAULT (getdate()),
    Total decimal(18,2) NOT NULL DEFAULT ((0)),
    Status tinyint NOT NULL,
    ShipDate date NULL
);
CREATE INDEX IX_Orders_Date ON dbo.Orders (OrderDate, ShipDate);
CREATE TABLE dbo.Products (
    Code char(10) NOT NULL,
    Variant char(4) NOT NULL,
    Name nvarchar(200) NOT NULL,
    Photo varbinary(max) NULL,
    RowGuid uniqueidentifier NOT NULL DEFAULT (newid()) CONSTRAINT UQ_Products_RowGuid UNIQUE,
    RowVer timestamp NOT NULL,
    CONSTRAINT PK_Products PRIMARY KEY (Code, Variant)
);
CREATE TABLE dbo.OrderLines (
    OrderId int NOT NULL CONSTRAINT FK_OrderLines_Orders REFERENCES dbo.Orders (Id),
    [LineNo] smallint NOT NULL,
    ProductCode char(10) NOT NULL,
    Variant char(4) NOT NULL,
    Quantity smallint NOT NULL DEFAULT ((1)),
    Price money NOT NULL,
    CONSTRAINT PK_OrderLines PRIMARY KEY (OrderId, [LineNo]),
    CONSTRAINT FK_OrderLines_Products FOREIGN KEY (ProductCode, Variant)
        REFERENCES dbo.Products (Code, Variant)
);
CREATE INDEX IX_OrderLines_Product ON dbo.OrderLines (ProductCode, Variant);
CREATE TABLE dbo.[Order Notes] (
    Id int NOT NULL CONSTRAINT PK_Order_Notes PRIMARY KEY,
    OrderId int NOT NULL CONSTRAINT FK_OrderNotes_Orders REFERENCES dbo.Orders (Id),
    [Note.Text] nvarchar(500) NOT NULL
);
CREATE TABLE dbo.AuditLog (
    Id bigint NOT NULL,
    At datetime NOT NULL DEFAULT (getdate()),
    UserName sysname NOT NULL,
    Payload xml NULL,
    Extra sql_variant NULL
);
-- CREATE SYNONYM is not supported by Babelfish (and fails the whole batch at compile time there).
IF @@VERSION NOT LIKE 'Babelfish%'
    EXEC (N'CREATE SYNONYM dbo.Clients FOR dbo.Customers');
GO
CREATE VIEW dbo.vActiveCustomers AS
    SELECT Id, Name FROM dbo.Customers WHERE IsActive = 1;
GO
CREATE VIEW dbo.vOrderTotals AS
    SELECT CustomerId, COUNT(*) AS OrderCount, CAST(SUM(Total) AS decimal(38,2)) AS Total
    FROM dbo.Orders GROUP BY CustomerId;
GO
CREATE PROCEDURE dbo.GetOrders @CustomerId int, @From date = NULL, @To date = NULL AS
    SELECT * FROM dbo.Orders
    WHERE CustomerId = @CustomerId
      AND (@From IS NULL OR OrderDate >= @From) AND (@To IS NULL OR OrderDate < @To);
GO
CREATE FUNCTION dbo.CustomerBalance (@CustomerId int) RETURNS money AS
BEGIN
    RETURN (SELECT SUM(Total) FROM dbo.Orders WHERE CustomerId = @CustomerId AND Status = 0);
END;
GO
CREATE PROCEDURE dbo.AddOrder
    @CustomerId int,
    @OrderDate datetime = NULL,   -- today when not given
    @Total decimal(18,2),
    @Note nvarchar(500) = N'',
    @OrderId int OUTPUT
AS
BEGIN
    SET @OrderId = (SELECT ISNULL(MAX(Id), 0) + 1 FROM dbo.Orders);
    INSERT dbo.Orders (Id, CustomerId, OrderDate, Total, Status)
    VALUES (@OrderId, @CustomerId, ISNULL(@OrderDate, getdate()), @Total, 0);
    IF @Note <> N''
        INSERT dbo.[Order Notes] (Id, OrderId, [Note.Text])
        VALUES ((SELECT ISNULL(MAX(Id), 0) + 1 FROM dbo.[Order Notes]), @OrderId, @Note);
END;
GO
CREATE FUNCTION dbo.OrdersOfCustomer (@CustomerId int) RETURNS TABLE AS
    RETURN SELECT * FROM dbo.Orders WHERE CustomerId = @CustomerId;
GO

CREATE TABLE sales.Orders (
    OrderNo varchar(20) NOT NULL CONSTRAINT PK_sales_Orders PRIMARY KEY,
    Region nvarchar(50) NOT NULL,
    Amount money NOT NULL DEFAULT ((0))
);
CREATE TABLE sales.Regions (
    Code char(2) NOT NULL CONSTRAINT PK_Regions PRIMARY KEY,
    Name nvarchar(50) NOT NULL
);
GO
CREATE VIEW sales.RegionSales AS
    SELECT Region, SUM(Amount) AS Amount FROM sales.Orders GROUP BY Region;
GO
CREATE PROCEDURE sales.Recalc AS SELECT 1;
GO

-- Descriptions.  A "\n" in a description stands for a line break (CR LF).
DECLARE @nl nchar(2) = NCHAR(13) + NCHAR(10);
DECLARE @d nvarchar(400);
SET @d = N'Change log written by triggers.' + @nl + N'Has no primary key on purpose.';
EXEC sp_addextendedproperty N'MS_Description', @d, N'SCHEMA', N'dbo', N'TABLE', N'AuditLog';
IF @@VERSION NOT LIKE 'Babelfish%'
    EXEC sp_addextendedproperty N'MS_Description', N'Synonym for @@Customers@@ kept for old reports.', N'SCHEMA', N'dbo', N'SYNONYM', N'Clients';
SET @d = N'Customers of the shop.' + @nl + N'One row per buyer; see @@Orders@@.';
EXEC sp_addextendedproperty N'MS_Description', @d, N'SCHEMA', N'dbo', N'TABLE', N'Customers';
EXEC sp_addextendedproperty N'CAPTION', N'Customers', N'SCHEMA', N'dbo', N'TABLE', N'Customers';
EXEC sp_addextendedproperty N'MS_Description', N'Surrogate key.', N'SCHEMA', N'dbo', N'TABLE', N'Customers', N'COLUMN', N'Id';
EXEC sp_addextendedproperty N'MS_Description', N'Full name as printed on invoices.', N'SCHEMA', N'dbo', N'TABLE', N'Customers', N'COLUMN', N'Name';
EXEC sp_addextendedproperty N'CAPTION', N'Customer name', N'SCHEMA', N'dbo', N'TABLE', N'Customers', N'COLUMN', N'Name';
SET @d = N'Contact address.' + @nl + N'Unique when given.';
EXEC sp_addextendedproperty N'MS_Description', @d, N'SCHEMA', N'dbo', N'TABLE', N'Customers', N'COLUMN', N'Email';
EXEC sp_addextendedproperty N'MS_Description', N'Alias type Phone (varchar(20)).', N'SCHEMA', N'dbo', N'TABLE', N'Customers', N'COLUMN', N'Phone';
EXEC sp_addextendedproperty N'MS_Description', N'Notes on orders (a table name with a blank).', N'SCHEMA', N'dbo', N'TABLE', N'Order Notes';
EXEC sp_addextendedproperty N'MS_Description', N'Free text; the column name holds a dot.', N'SCHEMA', N'dbo', N'TABLE', N'Order Notes', N'COLUMN', N'Note.Text';
EXEC sp_addextendedproperty N'MS_Description', N'Lines of an order.', N'SCHEMA', N'dbo', N'TABLE', N'OrderLines';
EXEC sp_addextendedproperty N'MS_Description', N'The order, see @@Orders@@.', N'SCHEMA', N'dbo', N'TABLE', N'OrderLines', N'COLUMN', N'OrderId';
EXEC sp_addextendedproperty N'MS_Description', N'Orders placed by @@Customers@@.', N'SCHEMA', N'dbo', N'TABLE', N'Orders';
EXEC sp_addextendedproperty N'MS_Description', N'Buyer, see @@Customers@@.', N'SCHEMA', N'dbo', N'TABLE', N'Orders', N'COLUMN', N'CustomerId';
SET @d = N'Sum of the lines.' + @nl + N'Includes tax.';
EXEC sp_addextendedproperty N'MS_Description', @d, N'SCHEMA', N'dbo', N'TABLE', N'Orders', N'COLUMN', N'Total';
EXEC sp_addextendedproperty N'MS_Description', N'0 new, 1 paid, 2 shipped', N'SCHEMA', N'dbo', N'TABLE', N'Orders', N'COLUMN', N'Status';
EXEC sp_addextendedproperty N'MS_Description', N'Products; the key has two columns.', N'SCHEMA', N'dbo', N'TABLE', N'Products';
EXEC sp_addextendedproperty N'MS_Description', N'Customers with IsActive = 1.', N'SCHEMA', N'dbo', N'VIEW', N'vActiveCustomers';
EXEC sp_addextendedproperty N'MS_Description', N'Order count and sum per customer.', N'SCHEMA', N'dbo', N'VIEW', N'vOrderTotals';
EXEC sp_addextendedproperty N'MS_Description', N'Orders of one customer in a date range.', N'SCHEMA', N'dbo', N'PROCEDURE', N'GetOrders';
IF @@VERSION NOT LIKE 'Babelfish%'
    EXEC sp_addextendedproperty N'MS_Description', N'The buyer.', N'SCHEMA', N'dbo', N'PROCEDURE', N'GetOrders', N'PARAMETER', N'@CustomerId';
EXEC sp_addextendedproperty N'MS_Description', N'Open balance of a customer.', N'SCHEMA', N'dbo', N'FUNCTION', N'CustomerBalance';
EXEC sp_addextendedproperty N'MS_Description', N'Places an order and returns its Id.', N'SCHEMA', N'dbo', N'PROCEDURE', N'AddOrder';
IF @@VERSION NOT LIKE 'Babelfish%'
    EXEC sp_addextendedproperty N'MS_Description', N'Buyer, see @@Customers@@.', N'SCHEMA', N'dbo', N'PROCEDURE', N'AddOrder', N'PARAMETER', N'@CustomerId';
SET @d = N'Optional note.' + @nl + N'Stored in @@Order Notes@@.';
IF @@VERSION NOT LIKE 'Babelfish%'
    EXEC sp_addextendedproperty N'MS_Description', @d, N'SCHEMA', N'dbo', N'PROCEDURE', N'AddOrder', N'PARAMETER', N'@Note';
IF @@VERSION NOT LIKE 'Babelfish%'
    EXEC sp_addextendedproperty N'MS_Description', N'The new order''s Id.', N'SCHEMA', N'dbo', N'PROCEDURE', N'AddOrder', N'PARAMETER', N'@OrderId';
EXEC sp_addextendedproperty N'MS_Description', N'Orders of a customer as a table.', N'SCHEMA', N'dbo', N'FUNCTION', N'OrdersOfCustomer';
EXEC sp_addextendedproperty N'MS_Description', N'Orders of the regional shops (same name as dbo.Orders).', N'SCHEMA', N'sales', N'TABLE', N'Orders';
EXEC sp_addextendedproperty N'MS_Description', N'Amount in the region''s currency.', N'SCHEMA', N'sales', N'TABLE', N'Orders', N'COLUMN', N'Amount';
EXEC sp_addextendedproperty N'MS_Description', N'Recomputes the regional totals.', N'SCHEMA', N'sales', N'PROCEDURE', N'Recalc';
GO
