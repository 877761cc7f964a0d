var i, s;

function Add(a, b);
begin
  Result := a + b;
end;

begin
  s := 0;
  for i := 1 to 5000000 do s := Add(s, i) mod 1000003;
  Print(s);
end.
