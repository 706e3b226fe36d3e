-- Web-invoicing database ("facturacion"), read only for this program.
-- Its tables come with the invoice screens.
DO 0;
