SELECT
FROM [dbo].[Empty Syn];


SELECT
  [Id],
  [Code],
  [CustomerId],
  [Region],
  [Note],
  [Total],
  [Photo],
  [Flag]
FROM [dbo].[Orders];
INSERT INTO [dbo].[Orders](
  [Id],
  [Code],
  [CustomerId],
  [Region],
  [Note],
  [Total],
  [Photo],
  [Flag]
) VALUES(
  :Id,
  :Code,
  :CustomerId,
  :Region,
  :Note,
  :Total,
  :Photo,
  :Flag
);
UPDATE [dbo].[Orders] SET
  [Code]=:Code,
  [CustomerId]=:CustomerId,
  [Region]=:Region,
  [Note]=:Note,
  [Total]=:Total,
  [Photo]=:Photo,
  [Flag]=:Flag
WHERE [Id]=:Id;
DELETE FROM [dbo].[Orders] WHERE [Id]=:Id;

EXEC sp_addextendedproperty 'MS_Description', N'Orders <placed> & kept.', N'schema', N'dbo', N'table', N'Orders';
EXEC sp_addextendedproperty 'MS_Description', N'Order code, see Customers.', N'schema', N'dbo', N'table', N'Orders', N'column', N'Code';
EXEC sp_addextendedproperty 'MS_Description', N'It''s\nfree text', N'schema', N'dbo', N'table', N'Orders', N'column', N'Note';
EXEC sp_addextendedproperty 'MS_Description', N'Sum incl. tax', N'schema', N'dbo', N'table', N'Orders', N'column', N'Total';
EXEC sp_addextendedproperty 'MS_Description', N'Writes the audit row.', N'schema', N'dbo', N'table', N'Orders', N'trigger', N'trg_Orders_Audit';
EXEC sp_addextendedproperty 'MS_Description', N'Totals are never negative', N'schema', N'dbo', N'table', N'Orders', N'constraint', N'CK_Orders_Total';
EXEC sp_addextendedproperty 'MS_Description', N'One code per order.', N'schema', N'dbo', N'table', N'Orders', N'constraint', N'UQ_Orders_Code';

SELECT
  [CustomerId],
  [Total]
FROM [dbo].[vTotals];
INSERT INTO [dbo].[vTotals](
  [CustomerId],
  [Total]
) VALUES(
  :CustomerId,
  :Total
);


DECLARE @RC int
DECLARE @CustomerID int
DECLARE @Note varchar(100)
DECLARE @OrderID int

-- TODO: Set parameter values here.

EXECUTE @RC = [dbo].[AddOrder]
  @CustomerID,
  @Note,
  @OrderID;

EXEC sp_addextendedproperty 'MS_Description', N'Adds an order', N'schema', N'dbo', N'procedure', N'AddOrder';
EXEC sp_addextendedproperty 'MS_Description', N'The buyer', N'schema', N'dbo', N'procedure', N'AddOrder', N'parameter', N'@CustomerID';

SELECT [dbo].[OrderCount] (
  <@From, date>,
  <@To, date>);


