type
  // *** Books.Counter ***
  TCounter = record
    Id: Integer;
  end;

  // *** Books.Counter ***
  ICounter = interface
  ['{GUID}']
    function Get_Id: Integer;
    procedure Set_Id(const Value: Integer);

    property Id: Integer read Get_Id write Set_Id;
  end;

const
  sqlSel_Counter = 
    'SELECT'+sLineBreak+
    '  [Id]'+sLineBreak+
    'FROM [dbo].[Counter];';
  sqlIns_Counter = 
    'INSERT INTO [dbo].[Counter] DEFAULT VALUES;';
  sqlDel_Counter = 
    'DELETE FROM [dbo].[Counter] WHERE [Id]=%d;';
type
  // *** Books.Ledger ***
  TLedger = record
    Id: Integer;
    Amount: double;
    Net: double;
    Stamp: string;
    Note: string;
  end;

  // *** Books.Ledger ***
  ILedger = interface
  ['{GUID}']
    function Get_Id: Integer;
    procedure Set_Id(const Value: Integer);
    function Get_Amount: double;
    procedure Set_Amount(const Value: double);
    function Get_Net: double;
    procedure Set_Net(const Value: double);
    function Get_Stamp: string;
    procedure Set_Stamp(const Value: string);
    function Get_Note: string;
    procedure Set_Note(const Value: string);

    property Id: Integer read Get_Id write Set_Id;
    property Amount: double read Get_Amount write Set_Amount;
    property Net: double read Get_Net write Set_Net;
    property Stamp: string read Get_Stamp write Set_Stamp;
    property Note: string read Get_Note write Set_Note;
  end;

const
  sqlSel_Ledger = 
    'SELECT'+sLineBreak+
    '  [Id],'+sLineBreak+
    '  [Amount],'+sLineBreak+
    '  [Net],'+sLineBreak+
    '  [Stamp],'+sLineBreak+
    '  [Note]'+sLineBreak+
    'FROM [dbo].[Ledger];';
  sqlIns_Ledger = 
    'INSERT INTO [dbo].[Ledger]('+sLineBreak+
    '  [Amount],'+sLineBreak+
    '  [Note]'+sLineBreak+
    ') VALUES('+sLineBreak+
    '  %s,%s'+sLineBreak+
    ');';
  sqlUpd_Ledger = 
    'UPDATE [dbo].[Ledger] SET'+sLineBreak+
    '  [Amount]=%s,'+sLineBreak+
    '  [Note]=%s'+sLineBreak+
    'WHERE [Id]=%d;';
  sqlDel_Ledger = 
    'DELETE FROM [dbo].[Ledger] WHERE [Id]=%d;';
type
  // *** Books.LedgerAlias ***
  TLedgerAlias = record
  end;

  // *** Books.LedgerAlias ***
  ILedgerAlias = interface
  ['{GUID}']

  end;

const
  sqlSel_LedgerAlias = 
    'SELECT'+sLineBreak+
    'FROM [dbo].[LedgerAlias];';
type
  // *** Books.vBalance ***
  TvBalance = record
    Day: TDateTime;
    Balance: double;
  end;

  // *** Books.vBalance ***
  IvBalance = interface
  ['{GUID}']
    function Get_Day: TDateTime;
    procedure Set_Day(const Value: TDateTime);
    function Get_Balance: double;
    procedure Set_Balance(const Value: double);

    property Day: TDateTime read Get_Day write Set_Day;
    property Balance: double read Get_Balance write Set_Balance;
  end;

const
  sqlSel_vBalance = 
    'SELECT'+sLineBreak+
    '  [Day],'+sLineBreak+
    '  [Balance]'+sLineBreak+
    'FROM [dbo].[vBalance];';
  sqlIns_vBalance = 
    'INSERT INTO [dbo].[vBalance]('+sLineBreak+
    '  [Day],'+sLineBreak+
    '  [Balance]'+sLineBreak+
    ') VALUES('+sLineBreak+
    '  %s,%s'+sLineBreak+
    ');';
const
  sqlExec_Book = 
    'DECLARE @RC int'+sLineBreak+
    'DECLARE @Amount money'+sLineBreak+
    'EXECUTE @RC = [dbo].[Book]'+sLineBreak+
      '%s;';
const
  sqlExec_BalanceOn = 
    'SELECT [dbo].[BalanceOn] ('+sLineBreak+
    '%s);';
const
  sqlExec_EntriesSince = 
    'SELECT * FROM [dbo].[EntriesSince] ('+sLineBreak+
    '%s,'+sLineBreak+
    '%d);';
