var i, s;
begin
  s := '';
  for i := 1 to 200000 do s := s + IntToStr(i mod 10);
  Print(Length(s));
end.
