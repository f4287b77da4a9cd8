SELECT
  [Id]
FROM [dbo].[Counter];
INSERT INTO [dbo].[Counter] DEFAULT VALUES;
DELETE FROM [dbo].[Counter] WHERE [Id]=:Id;


SELECT
  [Id],
  [Amount],
  [Net],
  [Stamp],
  [Note]
FROM [dbo].[Ledger];
INSERT INTO [dbo].[Ledger](
  [Amount],
  [Note]
) VALUES(
  :Amount,
  :Note
);
UPDATE [dbo].[Ledger] SET
  [Amount]=:Amount,
  [Note]=:Note
WHERE [Id]=:Id;
DELETE FROM [dbo].[Ledger] WHERE [Id]=:Id;

EXEC sp_addextendedproperty 'CAPTION', N'Ledger entries', N'schema', N'dbo', N'table', N'Ledger';
EXEC sp_addextendedproperty 'CAPTION', N'Amount booked', N'schema', N'dbo', N'table', N'Ledger', N'column', N'Amount';

SELECT
FROM [dbo].[LedgerAlias];

EXEC sp_addextendedproperty 'CAPTION', N'Old name of the ledger', N'schema', N'dbo', N'synonym', N'LedgerAlias';

SELECT
  [Day],
  [Balance]
FROM [dbo].[vBalance];
INSERT INTO [dbo].[vBalance](
  [Day],
  [Balance]
) VALUES(
  :Day,
  :Balance
);

EXEC sp_addextendedproperty 'CAPTION', N'Balance per day', N'schema', N'dbo', N'view', N'vBalance';
EXEC sp_addextendedproperty 'CAPTION', N'End of day', N'schema', N'dbo', N'view', N'vBalance', N'column', N'Balance';

DECLARE @RC int
DECLARE @Amount money

-- TODO: Set parameter values here.

EXECUTE @RC = [dbo].[Book]
  @Amount;

EXEC sp_addextendedproperty 'CAPTION', N'Books an entry', N'schema', N'dbo', N'procedure', N'Book';
EXEC sp_addextendedproperty 'CAPTION', N'What to book', N'schema', N'dbo', N'procedure', N'Book', N'parameter', N'@Amount';

SELECT [dbo].[BalanceOn] (
  <@Day, date>);

EXEC sp_addextendedproperty 'CAPTION', N'Balance on a day', N'schema', N'dbo', N'function', N'BalanceOn';
EXEC sp_addextendedproperty 'CAPTION', N'The day', N'schema', N'dbo', N'function', N'BalanceOn', N'parameter', N'@Day';

SELECT * FROM [dbo].[EntriesSince] (
  <@Since, date>,
  <@Top, int>);

EXEC sp_addextendedproperty 'CAPTION', N'Entries since a day', N'schema', N'dbo', N'function', N'EntriesSince';

