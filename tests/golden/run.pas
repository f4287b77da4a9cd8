type
  // *** Shop.Empty Syn ***
  TEmpty_Syn = record
  end;

  // *** Shop.Empty Syn ***
  IEmpty_Syn = interface
  ['{GUID}']

  end;

const
  sqlSel_Empty_Syn = 
    'SELECT'+sLineBreak+
    'FROM [dbo].[Empty Syn];';
type
  // *** Shop.Orders ***
  TOrders = record
    Id: Integer;
    Code: string;
    CustomerId: Integer;
    Region: string;
    Note: string;
    Total: double;
    Photo: TBytes;
    Flag: Boolean;
  end;

  // *** Shop.Orders ***
  IOrders = interface
  ['{GUID}']
    function Get_Id: Integer;
    procedure Set_Id(const Value: Integer);
    function Get_Code: string;
    procedure Set_Code(const Value: string);
    function Get_CustomerId: Integer;
    procedure Set_CustomerId(const Value: Integer);
    function Get_Region: string;
    procedure Set_Region(const Value: string);
    function Get_Note: string;
    procedure Set_Note(const Value: string);
    function Get_Total: double;
    procedure Set_Total(const Value: double);
    function Get_Photo: TBytes;
    procedure Set_Photo(const Value: TBytes);
    function Get_Flag: Boolean;
    procedure Set_Flag(const Value: Boolean);

    property Id: Integer read Get_Id write Set_Id;
    property Code: string read Get_Code write Set_Code;
    property CustomerId: Integer read Get_CustomerId write Set_CustomerId;
    property Region: string read Get_Region write Set_Region;
    property Note: string read Get_Note write Set_Note;
    property Total: double read Get_Total write Set_Total;
    property Photo: TBytes read Get_Photo write Set_Photo;
    property Flag: Boolean read Get_Flag write Set_Flag;
  end;

const
  sqlSel_Orders = 
    'SELECT'+sLineBreak+
    '  [Id],'+sLineBreak+
    '  [Code],'+sLineBreak+
    '  [CustomerId],'+sLineBreak+
    '  [Region],'+sLineBreak+
    '  [Note],'+sLineBreak+
    '  [Total],'+sLineBreak+
    '  [Photo],'+sLineBreak+
    '  [Flag]'+sLineBreak+
    'FROM [dbo].[Orders];';
  sqlIns_Orders = 
    'INSERT INTO [dbo].[Orders]('+sLineBreak+
    '  [Id],'+sLineBreak+
    '  [Code],'+sLineBreak+
    '  [CustomerId],'+sLineBreak+
    '  [Region],'+sLineBreak+
    '  [Note],'+sLineBreak+
    '  [Total],'+sLineBreak+
    '  [Photo],'+sLineBreak+
    '  [Flag]'+sLineBreak+
    ') VALUES('+sLineBreak+
    '  %d,%s,%d,%s,:Note,%s,:Photo,%d'+sLineBreak+
    ');';
  sqlUpd_Orders = 
    'UPDATE [dbo].[Orders] SET'+sLineBreak+
    '  [Code]=%s,'+sLineBreak+
    '  [CustomerId]=%d,'+sLineBreak+
    '  [Region]=%s,'+sLineBreak+
    '  [Note]=:Note,'+sLineBreak+
    '  [Total]=%s,'+sLineBreak+
    '  [Photo]=:Photo,'+sLineBreak+
    '  [Flag]=%d'+sLineBreak+
    'WHERE [Id]=%d;';
  sqlDel_Orders = 
    'DELETE FROM [dbo].[Orders] WHERE [Id]=%d;';
type
  // *** Shop.vTotals ***
  TvTotals = record
    CustomerId: Integer;
    Total: double;
  end;

  // *** Shop.vTotals ***
  IvTotals = interface
  ['{GUID}']
    function Get_CustomerId: Integer;
    procedure Set_CustomerId(const Value: Integer);
    function Get_Total: double;
    procedure Set_Total(const Value: double);

    property CustomerId: Integer read Get_CustomerId write Set_CustomerId;
    property Total: double read Get_Total write Set_Total;
  end;

const
  sqlSel_vTotals = 
    'SELECT'+sLineBreak+
    '  [CustomerId],'+sLineBreak+
    '  [Total]'+sLineBreak+
    'FROM [dbo].[vTotals];';
  sqlIns_vTotals = 
    'INSERT INTO [dbo].[vTotals]('+sLineBreak+
    '  [CustomerId],'+sLineBreak+
    '  [Total]'+sLineBreak+
    ') VALUES('+sLineBreak+
    '  %d,%s'+sLineBreak+
    ');';
const
  sqlExec_AddOrder = 
    'DECLARE @RC int'+sLineBreak+
    'DECLARE @CustomerID int'+sLineBreak+
    'DECLARE @Note varchar(100)'+sLineBreak+
    'DECLARE @OrderID int'+sLineBreak+
    'EXECUTE @RC = [dbo].[AddOrder]'+sLineBreak+
      '%d,'+sLineBreak+
      '%s,'+sLineBreak+
      '%d OUTPUT;';
const
  sqlExec_OrderCount = 
    'SELECT [dbo].[OrderCount] ('+sLineBreak+
    '%s,'+sLineBreak+
    '%s);';
